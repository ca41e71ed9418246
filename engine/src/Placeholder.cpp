// Stand-in engine: exports every function of the interface and does nothing.
#include "divedovodorodo.h"

extern "C" {
// Each function takes its arguments and ignores them, returning 0 except where its own line shows
// otherwise.
int64_t CreateFaxBackgroundThread(void *) { return 0; }
int64_t SetFaxBitmap(void *, int64_t, int64_t) { return 0; }
int64_t DoFaxStart(void) { return 0; }
int64_t DoFaxStop(void) { return 0; }
int64_t ClearTheFaxScreen(void) { return 0; }
int64_t QuitFaxStuff(void) { return 0; }
int64_t BuildSoundDeviceList(void) { return 0; }
// Returns -1 for any device index, where the others return 0.
int64_t GetSoundDeviceInfo(int64_t, void *, void *) { return -1; }
int64_t StartSoundInput(int64_t) { return 0; }
int64_t StopSoundInput(void) { return 0; }
int64_t SetAudioStreamingStatus(int64_t, int64_t) { return 0; }
int64_t SetInputGain(int64_t, double) { return 0; }
int64_t setSoundOutputVolume(double) { return 0; }
int64_t SetFaxSettings(int64_t, int64_t, int64_t, int64_t, int64_t, double) { return 0; }
int64_t SetLPM(int64_t) { return 0; }
int64_t SetFaxFilterValues(int64_t, double) { return 0; }
int64_t SetAptSatelliteRange(double) { return 0; }
int64_t GetFaxLineCount(void) { return 0; }
// Writes only a terminating zero into the first byte when the pointer is non-null, so the caller
// reads an empty C string.
int64_t GetFaxMessage(void *text) { if (text) static_cast<char *>(text)[0] = 0; return 0; }
int64_t GetFaxSavedReadyTime(void *) { return 0; }
int64_t GetFaxStartTime(void *) { return 0; }
int64_t GetFaxSpectrum(int64_t, int64_t, int64_t, int64_t, int64_t, double *) { return 0; }
int64_t GetCurrentInputVolume(void) { return 0; }
int64_t GetNumberOfLostPackets(void) { return 0; }
// Behaves like GetFaxMessage: one zero byte when the pointer is non-null.
int64_t get_syslog_text(void *text) { if (text) static_cast<char *>(text)[0] = 0; return 0; }
// Returns -1 for every block, where the others return 0.
int64_t FaxDecodeBlock(int64_t, const void *, int64_t, int64_t) { return -1; }
// Returns 0.0 as a double, unlike the integer results of the others.
double StillDecodingFaxBlock(void) { return 0.0; }
int64_t StopFaxDecodeBlock(void) { return 0; }
int64_t CreateUdpAudioListener(int64_t, int64_t) { return 0; }
int64_t CloseUdpAudioListener(void) { return 0; }
int64_t SendUdpCommand(const void *, int64_t, int64_t) { return 0; }
}
