/*
 * Reads, writes and removes JSON text at database paths by posting small records to a backend
 * service. Calls for the user's own branch first build a full path with GetUserDataKey and then go
 * through the root calls, so the root calls do the posting. Saves and removals reduce the answer
 * to a bool through Done, while a failed load throws. Requests go out on a copy of one shared
 * client, stamped with the current session key.
 */
#include "platform/realtime/remote_data.h"

#include "foundation/diagnostics/debugger.h"
#include "host/core/app.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/backend/backend_request.h"
#include "platform/config/backend_config.h"

namespace platform::realtime {
namespace {

using foundation::Debugger;

struct PathParam {
    std::string path;
    template <class V>
    void Fields(V& v) {
        v("path", path);
    }
};
struct SetParam {
    std::string path;
    std::string json;
    template <class V>
    void Fields(V& v) {
        v("path", path);
        v("json", json);
    }
};
struct ValueResponse : BackendResult {
    bool exists = false;
    std::string json;
    template <class V>
    void Fields(V& v) {
        BackendResult::Fields(v);
        v("exists", exists);
        v("json", json);
    }
};

struct RealtimeClient {
    RealtimeClient() {
        // The address and timeout are read once, here, so a later change of the config does not
        // reach a client already built. Without a config record the address is empty.
        auto& config = ServiceConfig<RealtimeConfig>::Instance();
        const RealtimeConfig* record = config.Record();
        client.emplace("Realtime", record ? ConfigManager::ResolveUrl(record->url) : "",
                       static_cast<float>(config.TimeOutSec()));
    }
    std::optional<BackendClient> client;
};

// Returns a copy, so the header lands on this request's client and not on the shared one, and the
// session key is read afresh for each call.
BackendClient Keyed() {
    BackendClient client = *host::App::Get().Service<RealtimeClient>().client;
    client.SetHeader("apiKey", orlim::OrlimHelper::Instance().SessionKey());
    return client;
}

template <class T>
bool Done(const BackendAnswer<T>& answer, std::string_view what) {
    // An answer that arrived can still be a refusal, so both the transport and the result text
    // must agree. The log takes the server's reason in one case and the failure's name in the
    // other.
    if (answer && answer.record->result == "success") return true;
    Debugger::Verbose(std::string("RemoteDataHelper :: ") + std::string(what) + " failed : " +
                      (answer ? answer.record->reason : std::string(ToString(answer.failure))));
    return false;
}

// Both parameters are taken by value because the coroutine's frame must own them across the wait.
host::Task<> ReportWhenDone(host::Task<bool> save, std::function<void(bool)> callback) {
    const bool saved = co_await std::move(save);
    if (callback) callback(saved);
}

}  // namespace

std::optional<std::string> RemoteDataHelper::GetUserDataKey(const std::string& key) {
    const auto userId = orlim::OrlimHelper::Instance().UserId();
    // An empty id counts as no account; otherwise the path would become "user_root//key".
    if (!userId || userId->empty()) {
        Debugger::Verbose("RemoteDataHelper :: no account yet for the key " + key);
        return std::nullopt;
    }
    return "user_root/" + *userId + "/" + key;
}

host::Task<bool> RemoteDataHelper::SaveToRootJsonAsync(std::string path, std::string json) {
    co_return Done(co_await Keyed().Post<ValueResponse>("/Set", foundation::ToJson(SetParam{path, json})),
                   "Set");
}

host::Task<bool> RemoteDataHelper::RemoveAtRootAsync(std::string path) {
    co_return Done(co_await Keyed().Post<ValueResponse>("/Remove", foundation::ToJson(PathParam{path})),
                   "Remove");
}

host::Task<DataSnapshot> RemoteDataHelper::LoadFromRootAsync(std::string path) {
    const auto answer = co_await Keyed().Post<ValueResponse>("/Get", foundation::ToJson(PathParam{path}));
    // Throwing keeps a failed read apart from a path that was never written, which comes back with
    // Exists false.
    if (!Done(answer, "Get")) throw RemoteDataError("the realtime database could not read " + path);
    co_return DataSnapshot{answer.record->exists, answer.record->json};
}

host::Task<bool> RemoteDataHelper::RemoveAtUserAsync(std::string key) {
    const auto path = GetUserDataKey(key);
    if (!path) co_return false;
    co_return co_await RemoveAtRootAsync(*path);
}

host::Task<DataSnapshot> RemoteDataHelper::LoadFromUserAsync(std::string key) {
    const auto path = GetUserDataKey(key);
    if (!path) throw RemoteDataError("no account yet to read " + key);
    co_return co_await LoadFromRootAsync(*path);
}

void RemoteDataHelper::Report(host::Task<bool> save, std::function<void(bool)> callback) {
    host::App::Get().Tasks().Start(ReportWhenDone(std::move(save), std::move(callback)));
}

}  // namespace platform::realtime
