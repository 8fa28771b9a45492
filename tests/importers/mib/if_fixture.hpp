#pragma once
// A small hand-written module in the shape of IF-MIB and its neighbours:
// scalars under roots, ifTable/ifEntry with columns, ifXEntry augmenting
// ifEntry, an address table, a notification and a conformance group.

#include <string_view>

namespace wm::importers::mib::test {

inline constexpr std::string_view kIfFixture = R"MIB(
IF-TEST-MIB DEFINITIONS ::= BEGIN

IMPORTS
    MODULE-IDENTITY, OBJECT-TYPE, NOTIFICATION-TYPE, Counter32, Counter64,
    TimeTicks, IpAddress, mib-2         FROM SNMPv2-SMI
    DisplayString, PhysAddress          FROM SNMPv2-TC
    OBJECT-GROUP                        FROM SNMPv2-CONF;

ifMIB MODULE-IDENTITY
    LAST-UPDATED "200006140000Z"
    ORGANIZATION "test"
    CONTACT-INFO "nobody"
    DESCRIPTION  "The interfaces
                  of a test agent."
    ::= { mib-2 31 }

ifMIBObjects OBJECT IDENTIFIER ::= { ifMIB 1 }

sysDescr OBJECT-TYPE
    SYNTAX      DisplayString (SIZE (0..255))
    MAX-ACCESS  read-only
    STATUS      current
    DESCRIPTION "A description."
    ::= { system 1 }

sysUpTime OBJECT-TYPE
    SYNTAX      TimeTicks
    UNITS       "seconds"
    MAX-ACCESS  read-only
    STATUS      current
    DESCRIPTION "Up time."
    ::= { system 3 }

sysSecret OBJECT-TYPE
    SYNTAX      Integer32
    MAX-ACCESS  not-accessible
    STATUS      current
    DESCRIPTION "Not to be polled."
    ::= { system 9 }

ifNumber OBJECT-TYPE
    SYNTAX      Integer32
    MAX-ACCESS  read-only
    STATUS      current
    DESCRIPTION "The number of interfaces."
    ::= { interfaces 1 }

ifTable OBJECT-TYPE
    SYNTAX      SEQUENCE OF IfEntry
    MAX-ACCESS  not-accessible
    STATUS      current
    DESCRIPTION "The interfaces."
    ::= { interfaces 2 }

ifEntry OBJECT-TYPE
    SYNTAX      IfEntry
    MAX-ACCESS  not-accessible
    STATUS      current
    DESCRIPTION "One interface."
    INDEX       { ifIndex }
    ::= { ifTable 1 }

IfEntry ::= SEQUENCE {
    ifIndex       Integer32,
    ifDescr       DisplayString,
    ifPhysAddress PhysAddress,
    ifInOctets    Counter32
}

ifIndex OBJECT-TYPE
    SYNTAX      Integer32 (1..2147483647)
    MAX-ACCESS  read-only
    STATUS      current
    DESCRIPTION "The index."
    ::= { ifEntry 1 }

ifDescr OBJECT-TYPE
    SYNTAX      DisplayString (SIZE (0..255))
    MAX-ACCESS  read-only
    STATUS      current
    DESCRIPTION "The name."
    ::= { ifEntry 2 }

ifPhysAddress OBJECT-TYPE
    SYNTAX      PhysAddress
    MAX-ACCESS  read-only
    STATUS      current
    DESCRIPTION "The address."
    ::= { ifEntry 6 }

ifInOctets OBJECT-TYPE
    SYNTAX      Counter32
    UNITS       "octets"
    MAX-ACCESS  read-only
    STATUS      current
    DESCRIPTION "Octets in."
    ::= { ifEntry 10 }

ifXTable OBJECT-TYPE
    SYNTAX      SEQUENCE OF IfXEntry
    MAX-ACCESS  not-accessible
    STATUS      current
    DESCRIPTION "More about interfaces."
    ::= { ifMIBObjects 1 }

ifXEntry OBJECT-TYPE
    SYNTAX      IfXEntry
    MAX-ACCESS  not-accessible
    STATUS      current
    DESCRIPTION "More about one interface."
    AUGMENTS    { ifEntry }
    ::= { ifXTable 1 }

ifName OBJECT-TYPE
    SYNTAX      DisplayString
    MAX-ACCESS  read-only
    STATUS      current
    DESCRIPTION "The textual name."
    ::= { ifXEntry 1 }

ifHCInOctets OBJECT-TYPE
    SYNTAX      Counter64
    MAX-ACCESS  read-only
    STATUS      current
    DESCRIPTION "Octets in, 64 bits."
    ::= { ifXEntry 6 }

ifLinkUpDownTrapEnable OBJECT-TYPE
    SYNTAX      INTEGER { enabled(1), disabled(2) }
    MAX-ACCESS  accessible-for-notify
    STATUS      current
    DESCRIPTION "Only for notifications."
    ::= { ifXEntry 14 }

ip OBJECT IDENTIFIER ::= { mib-2 4 }

ipAddrTable OBJECT-TYPE
    SYNTAX      SEQUENCE OF IpAddrEntry
    MAX-ACCESS  not-accessible
    STATUS      current
    DESCRIPTION "Addresses."
    ::= { ip 20 }

ipAddrEntry OBJECT-TYPE
    SYNTAX      IpAddrEntry
    MAX-ACCESS  not-accessible
    STATUS      current
    DESCRIPTION "One address."
    INDEX       { ipAdEntAddr }
    ::= { ipAddrTable 1 }

ipAdEntAddr OBJECT-TYPE
    SYNTAX      IpAddress
    MAX-ACCESS  read-only
    STATUS      current
    DESCRIPTION "The address."
    ::= { ipAddrEntry 1 }

ipAdEntIfIndex OBJECT-TYPE
    SYNTAX      Integer32
    MAX-ACCESS  read-only
    STATUS      current
    DESCRIPTION "Its interface."
    ::= { ipAddrEntry 2 }

linkFlap NOTIFICATION-TYPE
    OBJECTS     { ifIndex }
    STATUS      current
    DESCRIPTION "A link went down and up."
    ::= { ifMIB 2 }

ifGroup OBJECT-GROUP
    OBJECTS     { ifDescr, ifName }
    STATUS      current
    DESCRIPTION "The group."
    ::= { ifMIB 3 }

END
)MIB";

}  // namespace wm::importers::mib::test
