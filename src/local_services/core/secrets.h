#pragma once
// Ids, passwords and keys from the system's cryptographic random source, and the one-way forms
// in which the database keeps passwords and session keys.

#include <string>
#include <string_view>

namespace local_services::core {

// `bytes` random bytes as lower-case hex. Throws when the random source fails.
std::string RandomToken(std::size_t bytes);

// The stored form of a password that the services issued ("sha256$<digest>"). The passwords are
// 192-bit random secrets, not words people chose, so one digest guards them as well as it
// guards session keys; a salt and many rounds would add only time.
std::string HashPassword(std::string_view password);
// True when `password` is the one `stored` was made from, in the current form or in the salted
// PBKDF2 form of older databases ("pbkdf2-sha256$<rounds>$<salt>$<hash>"); the comparison takes
// the same time whatever the difference.
bool VerifyPassword(std::string_view password, std::string_view stored);
// True for a hash of the older, slow form: it is checked outside the store's lock and replaced by
// the current form at the next successful login.
bool IsSlowHash(std::string_view stored);

// SHA-256 of a session key, as hex: sessions are looked up by it, so the database holds no key
// that could be sent as it stands.
std::string KeyDigest(std::string_view key);

}  // namespace local_services::core
