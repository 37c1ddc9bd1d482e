/*
 * Posts a notice through libnotify when GF_HAVE_LIBNOTIFY is set; otherwise Post compiles to a
 * plain false.
 */
#include "host/notify/desktop_notice.h"

#include "host/core/log.h"

#if GF_HAVE_LIBNOTIFY
#include <libnotify/notify.h>
#endif

namespace host::notify {

#if GF_HAVE_LIBNOTIFY

bool Post(const std::string& appName, const std::string& title, const std::string& body) {
    // Initialised by the first post that succeeds in it, so the application name given by later
    // calls has no effect while the library stays initialised.
    if (!notify_is_initted() && !notify_init(appName.c_str())) {
        LogWarning("Notify", "the desktop's notification service is not there");
        return false;
    }
    NotifyNotification* notice = notify_notification_new(title.c_str(), body.c_str(), nullptr);
    GError* error = nullptr;
    const bool shown = notify_notification_show(notice, &error);
    if (error) {
        LogWarning("Notify", "a notice was not shown: {}", error->message);
        g_error_free(error);
    }
    g_object_unref(G_OBJECT(notice));
    return shown;
}

#else

bool Post(const std::string&, const std::string&, const std::string&) {
    return false;
}

#endif

}  // namespace host::notify
