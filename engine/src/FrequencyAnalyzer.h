// Keeps the latest audio and turns it, on request, into a dB spectrum over a
// frequency range: a Hann-windowed FFT (FFTW) of about 10 Hz resolution.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace dvd {

struct SpectrumRequest {
    int64_t points = 0;
    double lowHz = 0.0;
    double highHz = 0.0;
    double floorDb = -120.0;
    double ceilingDb = 0.0;

    static constexpr int64_t kMaxPoints = 65536;
    bool isValid() const;
};

class FrequencyAnalyzer {
public:
    FrequencyAnalyzer();
    ~FrequencyAnalyzer();
    FrequencyAnalyzer(const FrequencyAnalyzer &) = delete;
    FrequencyAnalyzer &operator=(const FrequencyAnalyzer &) = delete;

    // Adds audio (16-bit samples at rate); keeps the newest FFT length.
    void append(const int16_t *samples, size_t count, double rate);

    // Writes request.points dB values (full-scale sine = 0 dB), clamped to
    // the request's floor and ceiling. Returns false for an invalid request.
    bool compute(const SpectrumRequest &request, double *out);

    // FFT length used at a sample rate: a power of two giving about 10 Hz bins.
    static size_t fftLengthFor(double rate);

private:
    void ensurePlan(size_t length);
    void destroyPlan();

    std::mutex audioMutex_;
    double rate_ = 48000.0;
    std::vector<float> history_; // ring of the newest samples
    size_t writePos_ = 0;

    std::mutex fftMutex_;
    size_t planLength_ = 0;
    float *fftIn_ = nullptr;
    void *fftOut_ = nullptr;
    void *plan_ = nullptr;
    std::vector<float> window_; // Hann, made with the plan for its length
    std::vector<double> powerDb_;
};

} // namespace dvd
