// The HTTP library's header, with its classes kept out of the release link's devirtualisation
// (GF_WHOLE_PROGRAM_VTABLES): its streams, servers and clients are made in its own shared library,
// outside the link, so a call on one of them must stay virtual.
#pragma clang attribute push([[clang::lto_visibility_public]], apply_to = record)
#include_next <httplib.h>
#pragma clang attribute pop
