/*
 * divedovodorodo — the radiofax and APT decoding engine.
 *
 * Plain C interface. Every integer is a signed 64-bit value, every real a
 * double, every pointer points into a block the caller owns. Every function
 * returns a 64-bit status (0 = accepted, negative = refused) unless a result
 * is named. All functions return quickly, are safe in any state (before
 * set-up, while idle, after QuitFaxStuff) and never write outside the blocks
 * they are given.
 *
 * Fixed geometry: 1810 columns, 4000 bitmap rows, 10,000,000 raw bytes.
 *
 * Raw line buffer: demodulated luminance (0 black = 1500 Hz, 255 white =
 * 2300 Hz), 1810 x 1.01519 samples per nominal line period, from index 0 at
 * each fax start. Bitmap row n, column x shows raw sample
 * trunc(slant * (n * 1810 + x)) + offset; unwritten positions show white.
 * Pixels are written grey, grey, grey, 0xFF (4 bytes) or grey only.
 * A row is counted by GetFaxLineCount only once it is completely written.
 * Where a picture's phasing lines show clearly that the sender's lines are
 * longer or shorter than the slant lays them out (50 to 1000 parts per
 * million: a sender that counts its lines in whole samples, a sound card's
 * clock), the raw samples from the end of those lines on follow the
 * sender's lines, on top of the slant; the log says by how much.
 *
 * Ownership. The raw line buffer and the bitmap belong to the caller, who
 * keeps every block it hands over until QuitFaxStuff has returned (a block
 * handed over in place of another takes its place only when the engine's
 * thread gets to it). The engine's threads write them without locks while the
 * caller reads them:
 *  - each picture begins at raw index 0 and row 0 and first clears the rows
 *    the picture before it painted (a start signal in automatic mode, free
 *    run, DoFaxStart, ClearTheFaxScreen);
 *  - a settings change repaints the rows already received (see below);
 *  - once GetFaxSavedReadyTime has reported a picture finished, the engine
 *    never writes that picture's rows again: a repaint under way completes
 *    before the call returns, settings sent before the call are in the
 *    picture it reports, later settings apply only to pictures to come;
 *  - the same holds from the moment the last sample of a recording is decoded
 *    (StillDecodingFaxBlock reports 0 after it) or StopFaxDecodeBlock returns:
 *    rows received by then are never written again. Only a new picture, or
 *    live audio that goes on into the same picture, writes the buffers again.
 * Log text, status texts and the spectrum are copied into the caller's block
 * during the call; samples handed to FaxDecodeBlock are copied during it.
 *
 * Full pictures. A picture that fills the bitmap (or the raw line buffer) is
 * reported finished in every mode. Automatic mode then waits for the next
 * start signal; after DoFaxStart, in free run and in satellite mode the next
 * picture begins once the full one has been seen (see Waits), so reception
 * goes on: the next picture goes on from the full one, its row 0 the line
 * after the full one's last row, its columns where the full one's were (no
 * sample between them is lost, however long the full one waited to be
 * seen). In automatic mode with free run, a stretch of free run between
 * faxes is reported finished only when it holds at least 120 rows or fills
 * the bitmap: the few rows around the signals are no picture of their own.
 *
 * Start and finished times. GetFaxStartTime reports the start of the picture
 * now in the buffers, whatever began it: from the moment that picture begins
 * until the time is read or the next picture begins, once. It writes what
 * began the picture into its block, NUL-ended: "start signal", "Start"
 * (DoFaxStart), "free run", or "full picture" (it goes on from a full one,
 * and began at that one's finished time). GetFaxSavedReadyTime reports each
 * finished picture once. A caller that phases a fax reads its start before
 * its finish: a start and a finish of a recording read in one poll belong to
 * the one picture in the buffers, which can still be phased from its raw lines
 * and repainted with the offset found before its finish is read.
 *
 * Waits. Nothing waits for a start time to be read, or for any poll but one:
 * a recording stops after each finished picture until its finished time has
 * been read and then either a start or finished time asked for again, so that
 * the picture stays in the buffers while the caller saves it; its progress
 * stands still meanwhile. A caller that has asked for a finished time since
 * CreateFaxBackgroundThread is waited for so up to a minute a picture, however
 * busy it is; one that lets a picture wait that long counts as gone, and is
 * waited for as one that never asked until it asks again. A finished time
 * that a caller which never asked (or asks only for starts) has not read
 * within 5 seconds holds the recording no longer, so such a caller still gets
 * the whole recording decoded. StopFaxDecodeBlock and QuitFaxStuff end a
 * waiting recording at once. Live audio never waits: while a finished picture
 * has not been seen, the next one is held back for at most 5 seconds of audio
 * and then begins.
 *
 * Refused calls return -1 and say why in the log text.
 */
#ifndef DIVEDOVODORODO_H
#define DIVEDOVODORODO_H

#include <stdint.h>

#if defined(DIVEDOVODORODO_BUILD)
#define DVD_API __attribute__((visibility("default")))
#else
#define DVD_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum {
    DVD_COLUMNS = 1810,
    DVD_ROWS = 4000,
    DVD_RAW_BYTES = 10000000,
    DVD_TEXT_BLOCK = 1024,
    DVD_DEVICE_SOURCE_NAME = 32,
    DVD_SYSLOG_BLOCK = 1100000,
    DVD_FILE_WAITING_SAMPLES = 4194304
};

/* Raw samples per bitmap column at slant 1: a nominal line is DVD_COLUMNS times this. */
#define DVD_RAW_PER_COLUMN 1.01519

/* Buffers and reception control. */
DVD_API int64_t CreateFaxBackgroundThread(void *rawLineBuffer);
DVD_API int64_t SetFaxBitmap(void *firstRow, int64_t rowBytes, int64_t pixelBytes);
DVD_API int64_t DoFaxStart(void);
DVD_API int64_t DoFaxStop(void);
DVD_API int64_t ClearTheFaxScreen(void);
/* Returns within a few seconds whatever the sound systems do. Result: 0, or
 * 1 when a sound system still holds a capture thread inside the engine: one
 * that a server which does not answer held at the stop, or one stuck inside
 * the sound library (it was left behind, ends by itself if ever, and touches
 * nothing of the caller's), or a question to a sound server whether it
 * answers, which ends within a few seconds. The engine library
 * must then stay loaded, so the caller should end the process without its
 * exit-time teardown (_exit) once it has written what it keeps; so too while
 * a BuildSoundDeviceList of the caller's has not returned. */
DVD_API int64_t QuitFaxStuff(void);

/* Sound devices and audio sources: PortAudio's devices, then the sound
 * server's sources (by their descriptions). GetSoundDeviceInfo fills info1024
 * with native 32-bit words (id, input channels, output channels, input row,
 * output row, variable gain) and, from byte DVD_DEVICE_SOURCE_NAME, the
 * NUL-ended name the sound server knows a source by (empty for other
 * devices); name1024 with the NUL-ended name shown. BuildSoundDeviceList
 * asks the sound systems, which may take seconds or, when one of them hangs,
 * never answer: call it off the user-interface thread. No other call waits
 * for a listing under way; a second BuildSoundDeviceList meanwhile waits for
 * it and answers its count. StartSoundInput starts a row of the last list and
 * never lists (it fails before the first list, and while a listing is under
 * way). */
DVD_API int64_t BuildSoundDeviceList(void); /* result: device count */
DVD_API int64_t GetSoundDeviceInfo(int64_t index, void *info1024, void *name1024);
DVD_API int64_t StartSoundInput(int64_t inputIndex);
DVD_API int64_t StopSoundInput(void);
/* Result: the state of the sound input started last, so that a caller can
 * say when it is lost and start it again. A stop never waits on a sound
 * system that does not answer (see QuitFaxStuff). */
enum {
    DVD_SOUND_INPUT_IDLE = 0,      /* none started, or stopped, or the stream chosen */
    DVD_SOUND_INPUT_OPENING = 1,   /* being opened */
    DVD_SOUND_INPUT_CAPTURING = 2, /* samples arrive */
    DVD_SOUND_INPUT_STALLED = 3,   /* the sound system has neither given samples nor
                                      finished the opening for 3 seconds; capture
                                      goes on by itself if it answers again */
    DVD_SOUND_INPUT_LOST = 4,      /* it could not be opened, or went away (its server
                                      ended or restarted, it was unplugged); a new
                                      StartSoundInput tries again */
    DVD_SOUND_INPUT_STUCK = 5      /* stalled for 10 seconds more while its sound
                                      server answers when asked (asked once every 10
                                      seconds while it stalls; PortAudio's devices
                                      are not asked): stuck inside the sound library,
                                      so it was left behind; a new StartSoundInput
                                      starts a fresh one */
};
DVD_API int64_t GetSoundInputState(void);
DVD_API int64_t SetAudioStreamingStatus(int64_t source, int64_t sampleRate);
DVD_API int64_t SetInputGain(int64_t inputRow, double gain);
DVD_API int64_t setSoundOutputVolume(double volume);

/* Decoding settings. Settings changes are applied by the engine's own
 * threads; a change of slant, offset, invert or fax type repaints the rows
 * already received of a picture not yet reported finished or decoded (a slice
 * at a time, decoding goes on meanwhile; while a recording is decoded, at
 * least 128 rows with every 16,384 of its samples, so that the repaint is
 * done long before the recording ends). Settings
 * calls in quick succession coalesce: the latest values win. Commands
 * (start, stop, clear) are refused while 64 of them wait. Slant 0.5..2.0;
 * fax type 0 grey, 1 two-level, 2 satellite; flags 0 off, other values on;
 * automatic mode and free run together: start and stop signals work as in
 * automatic mode and free run paints between faxes; LPM 60 or 120; filter
 * length 1..24, decay 0.01..1: the picture signal smoothed over `length`
 * samples at 48 kHz weighted exp(-decay k) (until a filter is sent, none: the
 * engine smooths only as far as the noise calls for). */
DVD_API int64_t SetFaxSettings(int64_t offset, int64_t faxType, int64_t invert, int64_t autoMode, int64_t freeRun,
                               double slant);
DVD_API int64_t SetLPM(int64_t lpm);
DVD_API int64_t SetFaxFilterValues(int64_t length, double decay);
DVD_API int64_t SetAptSatelliteRange(double rangeKm);

/* Polling. GetFaxSavedReadyTime completes a repaint under way before it
 * returns (a few milliseconds, some tens for a full 4000-row picture); every
 * other call returns at once. */
DVD_API int64_t GetFaxLineCount(void); /* result: lines written */
DVD_API int64_t GetFaxMessage(void *text1024);
DVD_API int64_t GetFaxSavedReadyTime(void *unused1024); /* result: Unix seconds or 0 */
DVD_API int64_t GetFaxStartTime(void *begunBy1024);     /* result: Unix seconds or 0 */
DVD_API int64_t GetFaxSpectrum(int64_t points, int64_t lowHz, int64_t highHz, int64_t floorDb, int64_t ceilingDb,
                               double *out);
DVD_API int64_t GetCurrentInputVolume(void);  /* result: 0..32767 */
DVD_API int64_t GetNumberOfLostPackets(void); /* result: lost datagrams */
DVD_API int64_t get_syslog_text(void *text1100000);

/* Recorded audio: 1..2^32 16-bit mono samples, copied during the call,
 * decoded faster than real time as if they came from a sound card;
 * 2000..384000 Hz; the picture is the same however a recording is cut into
 * blocks;
 * live audio is set aside meanwhile. Progress is in tenths of a percent, at
 * least 1 until the last sample is decoded, then 0; it stands still while a
 * finished picture waits to be read (see Waits above). The last sample ends
 * the picture under way in every mode (automatic, free run, after DoFaxStart,
 * satellite), which is reported finished when it has rows; a recording
 * stopped or abandoned ends it unreported. */
DVD_API int64_t FaxDecodeBlock(int64_t sampleCount, const void *samples16, int64_t mode, int64_t sampleRate);

/* A long recording in blocks, never held whole: the start announces a
 * recording of totalSamples samples and abandons any recording being decoded;
 * each next block hands over the following samples, copied during the call.
 * At most DVD_FILE_WAITING_SAMPLES samples wait to be decoded: a block that
 * does not fit beside them is not taken (result 1) and is handed over again a
 * little later. Result -1 when no recording takes the block (none started,
 * stopped, or more samples than announced). The recording ends once
 * totalSamples have been handed over and decoded; progress counts the decoded
 * samples against totalSamples, and stands still while the next block is
 * awaited. */
DVD_API int64_t StartFaxDecodeBlocks(int64_t totalSamples, int64_t mode, int64_t sampleRate);
DVD_API int64_t FaxDecodeNextBlock(int64_t sampleCount, const void *samples16);
DVD_API double StillDecodingFaxBlock(void); /* result: tenths of a percent */
DVD_API int64_t StopFaxDecodeBlock(void);

/* UDP audio stream and text link. */
DVD_API int64_t CreateUdpAudioListener(int64_t port, int64_t loopback);
DVD_API int64_t CloseUdpAudioListener(void);
DVD_API int64_t SendUdpCommand(const void *data, int64_t length, int64_t port);

#ifdef __cplusplus
}
#endif

#endif
