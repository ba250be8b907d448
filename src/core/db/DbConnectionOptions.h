#pragma once

// Options of the server connections a process opens from now on.
namespace DbConnectionOptions {

// Ask the server to compress what goes over the wire (zlib; the server's firebird.conf
// must allow it). Worth it over a slow, narrow line only.
void setWireCompression(bool on);

} // namespace DbConnectionOptions
