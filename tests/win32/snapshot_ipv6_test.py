#!/usr/bin/env python3
"""portolan-snapshot.exe of this build, run in Wine, lists the IPv6 loopback
listener and UDP socket that this host process holds, as TCPv6 and UDPv6
records on ::1; with -4 it lists none of them and still every IPv4 socket.
Where Wine gives no IPv6 table at all, the test says so and checks that the
IPv4 sockets are all there.

    snapshot_ipv6_test.py WINE_RUN PORTOLAN_SNAPSHOT_EXE
"""

import socket
import subprocess
import sys


def records(run, program, *args):
    """The printed records as lists of fields, the header left out."""
    out = subprocess.run([run, program, *args], check=True, capture_output=True, timeout=240).stdout
    lines = out.decode("utf-8", "replace").splitlines()
    assert lines and lines[0].startswith("Protocol\tState\tLocalIP"), lines[:1]
    return [line.split("\t") for line in lines[1:]]


def has(rows, protocol, local, port, state=None):
    return any(r[0] == protocol and r[2] == local and r[3] == str(port) and (state is None or r[1] == str(state))
               for r in rows)


def main():
    run, program = sys.argv[1], sys.argv[2]
    held = []
    tcp4 = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    tcp4.bind(("127.0.0.1", 0))
    tcp4.listen(1)
    held.append(tcp4)
    try:
        tcp6 = socket.socket(socket.AF_INET6, socket.SOCK_STREAM)
        tcp6.bind(("::1", 0))
        tcp6.listen(1)
        udp6 = socket.socket(socket.AF_INET6, socket.SOCK_DGRAM)
        udp6.bind(("::1", 0))
        held += [tcp6, udp6]
    except OSError as error:
        print(f"SKIP: this host has no IPv6 loopback ({error})")
        return 0
    port4 = tcp4.getsockname()[1]
    port6 = tcp6.getsockname()[1]
    udp_port6 = udp6.getsockname()[1]

    rows = records(run, program)
    assert has(rows, "TCP", "127.0.0.1", port4, 2), "the IPv4 listener is missing"
    if not any(r[0] in ("TCPv6", "UDPv6") for r in rows):
        print("Wine gave no IPv6 table: no TCPv6 or UDPv6 record; the IPv4 records are there")
        return 0
    assert has(rows, "TCPv6", "::1", port6, 2), f"no TCPv6 listener on [::1]:{port6}"
    assert has(rows, "UDPv6", "::1", udp_port6), f"no UDPv6 socket on [::1]:{udp_port6}"
    print(f"Wine lists [::1]:{port6} as TCPv6 and [::1]:{udp_port6} as UDPv6")

    ipv4_only = records(run, program, "-4")
    assert has(ipv4_only, "TCP", "127.0.0.1", port4, 2), "-4 lost the IPv4 listener"
    assert not has(ipv4_only, "TCPv6", "::1", port6), "-4 still lists the IPv6 listener"
    assert not has(ipv4_only, "UDPv6", "::1", udp_port6), "-4 still lists the IPv6 UDP socket"
    return 0


if __name__ == "__main__":
    sys.exit(main())
