/*
 * Each source keeps its own read position and loop flag, so several sources can play the same
 * decoded frames at different places.
 */
#pragma once
// An AudioSource over decoded frames shared with the sample they belong to.

#include <memory>

#include "platform/AudioSource.h"
#include "platform/PcmData.h"

namespace platform {

class PcmSource : public AudioSource {
public:
    explicit PcmSource(std::shared_ptr<const PcmData> data) : data(std::move(data)) {}

    int channels() const override { return data->channels; }
    int rate() const override { return data->rate; }
    uint64_t lengthFrames() const override { return data->frames(); }
    void setLooping(bool on) override { loop = on; }
    size_t read(float* out, size_t frames) override;
    bool ended() const override { return !loop && next >= data->frames(); }
    bool seek(uint64_t frame) override;
    uint64_t tell() const override { return next; }

private:
    std::shared_ptr<const PcmData> data;
    // Index of the frame the next read starts at, from 0 up to frames(), which means the end.
    uint64_t next = 0;
    bool loop = false;
};

}  // namespace platform
