#pragma once
// Notices through the desktop's notification service (the bubble a desktop shows beside other
// windows). Where the service is missing (no session bus, a build without the library) a post
// answers false and the game goes on without it.

#include <string>

namespace host::notify {

// Shows `title` and `body` under the application's name; false when nothing could be shown.
bool Post(const std::string& appName, const std::string& title, const std::string& body);

}  // namespace host::notify
