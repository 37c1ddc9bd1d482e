#include "host/core/entropy.h"

#include <mutex>
#include <random>
#include <utility>

namespace host {
namespace {

std::mutex& SourceMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<std::uint32_t()>& Source() {
    static std::function<std::uint32_t()> source;
    return source;
}

}  // namespace

std::uint32_t Entropy() {
    std::function<std::uint32_t()> source;
    {
        std::lock_guard lock(SourceMutex());
        source = Source();
    }
    if (source) return source();
    thread_local std::random_device device;
    return device();
}

EntropyOverride::EntropyOverride(std::function<std::uint32_t()> source) {
    std::lock_guard lock(SourceMutex());
    previous_ = std::exchange(Source(), std::move(source));
}

EntropyOverride::~EntropyOverride() {
    std::lock_guard lock(SourceMutex());
    Source() = std::move(previous_);
}

}  // namespace host
