#pragma once
// Vibration where the device has a motor. A desktop usually has none; then every call is a no-op.

namespace host::audio {

class Haptics {
  public:
    Haptics();
    ~Haptics();
    Haptics(const Haptics&) = delete;
    Haptics& operator=(const Haptics&) = delete;

    bool HasDevice() const noexcept { return device_ != nullptr; }
    // A rumble of `strength` (0..1) for `milliseconds`.
    void Rumble(float strength, int milliseconds);
    void SetEnabled(bool enabled) noexcept { enabled_ = enabled; }
    bool IsEnabled() const noexcept { return enabled_; }

  private:
    void* device_ = nullptr;
    bool enabled_ = true;
};

}  // namespace host::audio
