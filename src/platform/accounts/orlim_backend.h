#pragma once
// The account service's client: a device's permanent account (made once, logged in with at every
// start, deleted on request) and the social ids linked to it. Each call answers its record, or
// none when the exchange failed (`BackendAnswer::failure` says why); what a record's `result`
// means is the caller's to decide. The keyed calls send the session key as "apiKey".

#include <string>

#include "host/core/task.h"
#include "platform/backend/backend_request.h"

namespace platform::orlim {

// The marker of an answer that rejects the session key.
struct ResponseMessages {
    static constexpr std::string_view SessionExpired = kSessionExpiredReason;
};

struct LoginParam {
    std::string userId;
    std::string password;
    template <class V>
    void Fields(V& v) {
        v("userId", userId);
        v("password", password);
    }
};
struct GetSocialIdParam {
    std::string socialType;  // "FACEBOOK", "APPLE" or "GOOGLE"
    std::string socialId;
    std::string socialToken;  // the provider's token that vouches for the id
    template <class V>
    void Fields(V& v) {
        v("socialType", socialType);
        v("socialId", socialId);
        v("socialToken", socialToken);
    }
};
struct LinkSocialIdParam {
    std::string socialType;
    std::string socialId;
    std::string socialToken;
    std::string previousId;  // the account the id was linked to before; empty for a first link
    template <class V>
    void Fields(V& v) {
        v("socialType", socialType);
        v("socialId", socialId);
        v("socialToken", socialToken);
        v("previousId", previousId);
    }
};
// Unlinking needs no token: it only ever takes a link off the caller's own account.
struct UnlinkSocialIdParam {
    std::string socialType;
    std::string socialId;
    template <class V>
    void Fields(V& v) {
        v("socialType", socialType);
        v("socialId", socialId);
    }
};

struct CreateIdResponse : BackendResult {
    std::string userId;
    std::string password;
    std::string session;
    template <class V>
    void Fields(V& v) {
        BackendResult::Fields(v);
        v("userId", userId);
        v("password", password);
        v("session", session);
    }
};
struct LoginResponse {
    std::string result;  // "success", "deleted" (the account was deleted on the server)
    std::string reason;
    std::string session;
    template <class V>
    void Fields(V& v) {
        v("result", result);
        v("reason", reason);
        v("session", session);
    }
};
struct GetSocialIdResponse {
    std::string result;  // "success", "not found", "failure"
    std::string reason;
    std::string userId;
    std::string password;
    template <class V>
    void Fields(V& v) {
        v("result", result);
        v("reason", reason);
        v("userId", userId);
        v("password", password);
    }
};
// The answers that carry no more than their outcome.
using ResultResponse = BackendResult;
using DeleteIdResponse = ResultResponse;
using LinkSocialIdResponse = ResultResponse;
using UnlinkSocialIdResponse = ResultResponse;

class Backend {
  public:
    static host::Task<BackendAnswer<CreateIdResponse>> CreateId();
    static host::Task<BackendAnswer<LoginResponse>> Login(LoginParam param);
    static host::Task<BackendAnswer<DeleteIdResponse>> DeleteId(std::string apiKey);
    static host::Task<BackendAnswer<GetSocialIdResponse>> GetSocialId(std::string apiKey,
                                                                      GetSocialIdParam param);
    static host::Task<BackendAnswer<LinkSocialIdResponse>> LinkSocialId(std::string apiKey,
                                                                        LinkSocialIdParam param);
    static host::Task<BackendAnswer<UnlinkSocialIdResponse>> UnlinkSocialId(std::string apiKey,
                                                                            UnlinkSocialIdParam param);
};

}  // namespace platform::orlim
