#pragma once
// Host applications recognised by name.

namespace iplug
{

constexpr int kHostUnidentified = -1;  // before the host binding identified the host
constexpr int kHostUnknown = 0;        // a name that the table does not know

// [any-thread] The host id for a host name: the name is lower-cased (ASCII letters only) and searched for each text of
// the host table in order; the first text it contains wins. Only the first 255 characters of the
// name take part. A null or unknown name gives kHostUnknown.
int LookUpHostId(const char* hostName);

}  // namespace iplug
