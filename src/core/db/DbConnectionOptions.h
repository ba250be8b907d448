#pragma once

// Options of the server connections a process opens from now on.
namespace DbConnectionOptions {

// Ask the server to compress what goes over the wire (zlib; the server's firebird.conf
// must allow it). Worth it over a slow, narrow line only.
void setWireCompression(bool on);

// Leave the wire unencrypted (on by default, as the server allows it). Where a VPN already
// encrypts the line, each opening of a database then costs a round trip fewer.
void setWireCrypt(bool on);

} // namespace DbConnectionOptions
