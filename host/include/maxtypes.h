// Basic host types: time, class and interface identifiers.
#pragma once
#include "win_types.h"

// Supplies the shared vocabulary for time, counted in integer ticks, and for identifiers made of
// two ULONG halves. Both ID classes are equal only when both halves match, and their ordering lets
// them serve as keys in sorted containers. They are separate types, so one is not accepted where
// the other is expected.
typedef int TimeValue;
#define TIME_TICKSPERSEC 4800
// The two ends of the int range; adding ticks past either one overflows.
#define TIME_NegInfinity TimeValue(0x80000000)
#define TIME_PosInfinity TimeValue(0x7fffffff)
// The cast drops fractions of a tick: 0.5 gives 2400, 0.0001 gives 0. An int argument is
// multiplied as int and overflows above 447392 seconds.
#define SecToTicks(s) ((TimeValue)((s) * TIME_TICKSPERSEC))
#define TicksToSec(t) ((float)(t) / (float)TIME_TICKSPERSEC)

typedef ULONG SClass_ID;
typedef unsigned short MtlID;
typedef unsigned short UWORD;
typedef ULONG_PTR ArgVal;

class Class_ID {
    // Both halves start as all ones, so two default IDs compare equal.
    ULONG a = 0xffffffff, b = 0xffffffff;
public:
    constexpr Class_ID() = default;
    constexpr Class_ID(ULONG aa, ULONG bb) : a(aa), b(bb) {}
    constexpr ULONG PartA() const { return a; }
    constexpr ULONG PartB() const { return b; }
    void SetPartA(ULONG aa) { a = aa; }
    void SetPartB(ULONG bb) { b = bb; }
    constexpr bool operator==(const Class_ID& o) const { return a == o.a && b == o.b; }
    constexpr bool operator!=(const Class_ID& o) const { return !(*this == o); }
    // The first half decides and the second breaks ties: (1, 9) sorts before (2, 0), and (1, 2)
    // before (1, 3).
    constexpr bool operator<(const Class_ID& o) const { return a < o.a || (a == o.a && b < o.b); }
};

class Interface_ID {
    ULONG a = 0xffffffff, b = 0xffffffff;
public:
    constexpr Interface_ID() = default;
    constexpr Interface_ID(ULONG aa, ULONG bb) : a(aa), b(bb) {}
    constexpr ULONG PartA() const { return a; }
    constexpr ULONG PartB() const { return b; }
    constexpr bool operator==(const Interface_ID& o) const { return a == o.a && b == o.b; }
    constexpr bool operator!=(const Interface_ID& o) const { return !(*this == o); }
    constexpr bool operator<(const Interface_ID& o) const { return a < o.a || (a == o.a && b < o.b); }
};

// Super class IDs used by the plug-in and the stand-in.
#define GEN_DERIVOB_CLASS_ID 0x00000002
#define GEOMOBJECT_CLASS_ID 0x00000010
#define SHAPE_CLASS_ID 0x00000064
#define MATERIAL_CLASS_ID 0x00000c00
#define REF_TARGET_CLASS_ID 0x00000900
#define REF_MAKER_CLASS_ID 0x00000100
#define BASENODE_CLASS_ID 0x00000001
#define PARAMETER_BLOCK2_CLASS_ID 0x00000082
#define CTRL_FLOAT_CLASS_ID 0x00009003
#define CTRL_POINT3_CLASS_ID 0x00009008
#define OSM_CLASS_ID 0x00000810
#define HELPER_CLASS_ID 0x00000040
#define LIGHT_CLASS_ID 0x00000030

#define TRIOBJ_CLASS_ID 0x0009
#define EPOLYOBJ_CLASS_ID 0x1bf8338d
#define POLYOBJ_CLASS_ID 0x5d21369a
#define SPLINESHAPE_CLASS_ID 0x00000a
#define SPLINE3D_CLASS_ID 0x00000b
// Has the same value as GEN_DERIVOB_CLASS_ID, so the number alone does not tell which kind of ID
// it is.
#define DMTL_CLASS_ID 0x00000002
#define MULTI_CLASS_ID 0x00000200
#define PATCHOBJ_CLASS_ID 0x1030
