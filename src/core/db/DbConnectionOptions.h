#pragma once

// Options of the server connections a process opens from now on.
namespace DbConnectionOptions {

// Ask the server to compress what goes over the wire (zlib; the server's firebird.conf
// must allow it). Worth it over a slow, narrow line only.
void setWireCompression(bool on);

// Ask for an encrypted wire (the default) or leave it unencrypted where the server allows
// that (its WireCrypt = Enabled): behind a VPN, which encrypts the line already, each
// opening of a database then costs two round trips fewer.
void setWireCrypt(bool on);

} // namespace DbConnectionOptions
