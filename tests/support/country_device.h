#pragma once
// A desktop device that reports a given country as its locale's, for the consent and ad rules
// that depend on where the player is.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/native/desktop_ext.h"

namespace test {

class CountryDevice : public platform::DesktopExt {
  public:
    CountryDevice(std::filesystem::path folder, std::string country)
        : DesktopExt(std::move(folder), [](const std::vector<std::string>&) { return true; }),
          country_(std::move(country)) {}
    std::string GetCurrentLocaleID() override { return country_; }

  private:
    std::string country_;
};

}  // namespace test
