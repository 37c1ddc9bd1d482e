#pragma once
// The provider's graph of people as the sign-in service keeps it: the signed-in person, their
// friends and the requests they send each other. Every call names the person by the token of
// their sign-in.

#include <string>
#include <vector>

#include "host/core/task.h"
#include "platform/backend/backend_request.h"

namespace platform::orlim {

struct GraphPerson {
    std::string id;
    std::string name;
    template <class V>
    void Fields(V& v) {
        v("id", id);
        v("name", name);
    }
};
struct GraphPeopleResponse {
    std::string result;
    std::string reason;
    std::vector<GraphPerson> data;
    template <class V>
    void Fields(V& v) {
        v("result", result);
        v("reason", reason);
        v("data", data);
    }
};

class SocialGraph {
  public:
    static host::Task<BackendAnswer<GraphPeopleResponse>> Friends(std::string token);
};

}  // namespace platform::orlim
