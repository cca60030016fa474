#pragma once
// The installation rule checker's questions about one segment and about the
// network (TPipeRules.cpp, TPipePathRules.cpp). They read the model after a
// recalculation and change nothing.

#include <QString>
#include <cstdint>
#include <vector>

class IPlanRegion;
class TNetPath;
class TPipe;
class TPipePart;
class TPipePath;
class TVane;

// --- Runs and branches below a segment ---------------------------------------------
/// The last valve of kind consumption, side-building or domestic on the segment's end knot.
TVane* GetEndUnitVane(const TPipePath& Path);
/// The segment feeding this one ends at an older regulator, or a line
/// regulator hands its gas to this segment's start knot.
bool FollowsRegulator(const TPipePath& Path);
/// The segment's fitting, or that of any segment below it, is a main shut-off valve.
bool HasMainVaneDownstream(const TPipePath& Path);
/// Along the single run from the segment: a main shut-off valve.
bool HasMainVaneAhead(const TPipePath& Path);
/// Along the single run: a consumption valve acting as main shut-off valve.
bool HasMainConsumptionVaneAhead(const TPipePath& Path);
/// Along the single run: the first safety valve, or nullptr.
TVane* GetSafetyVaneAhead(const TPipePath& Path);
bool HasSafetyVaneAhead(const TPipePath& Path);
/// A side-building valve stands on the end knot of this segment or of one below it.
bool HasSideBuildingVaneDownstream(const TPipePath& Path);
/// The segment or one up the feeding chain to the root (across meters and
/// line regulators) ends at a solenoid valve.
bool HasSolenoidUpstream(const TPipePath& Path);
/// The gas leaves the ground again through an insulating joint: the segment's
/// fitting is one, or the run goes on into a branch point with a buried branch,
/// or its single continuation passes the test.
bool HasInsulatingJointAfterBuried(const TPipePath& Path);
/// Appends one letter per change along the line below the segment: "G" for a
/// buried segment, then "T" for an earthing rod or "F" for an insulating
/// joint on it, each only when Text does not already end with it; at a branch
/// point each branch's own text is added behind a "|".
void GetIsolationSequence(const TPipePath& Path, QString& Text);
/// Every branch from the segment reaches a valve of one of Kinds before it
/// ends (the valve is added to List and the branch stops there); a branch
/// ending at a device or at a bare knot fails; side-building branches are skipped.
bool CollectClosingVanes(const TPipePath& Path, const std::vector<int32_t>& Kinds, std::vector<TVane*>& List);

// --- Network ------------------------------------------------------------------------
/// The segment of the line that carries the first-of-line mark, else its first segment.
TPipePath* GetFirstPathOfLine(const TPipe& Pipe, int32_t Line);
/// 0 when no segment of the line is off the walls; else 1 when the first
/// such segment lies inside the building or enters it, 2 otherwise.
int32_t GetLineRoutingClass(const TPipe& Pipe, int32_t Line);
/// m/s: the velocity limit of a line: 6 at 50 mbar, 15 at medium pressure, 6 otherwise.
double LineVelocityLimit(const TPipe& Pipe, int32_t Line);

// --- Rooms and units the segment passes (TPipeRouteRules.cpp) -----------------------
// Each looks only at the storeys the segment shows on; touching is the room's
// or unit's TouchesSegment.
/// The segment touches a flat or a shop.
bool PassesPrivateUnit(const TPipePath& Path);
/// The segment touches a unit of undefined kind or a common area.
bool PassesCommonUnit(const TPipePath& Path);
/// The segment touches an open landing.
bool PassesOpenLanding(const TPipePath& Path);
/// The segment touches a landing that serves at most one unit (every landing
/// of a detached house).
bool PassesPrivateLanding(const TPipePath& Path);
/// The segment touches a boiler room.
bool PassesBoilerRoom(const TPipePath& Path);
/// The segment touches a room of any kind but garden.
bool PassesInsideRooms(const TPipePath& Path);
/// The segment touches a room that is no shared landing, garden, balcony or
/// terrace and has no vent to the open air within one room's reach.
bool PassesUnventilatedRoom(const TPipePath& Path);
/// The segment crosses a unit-boundary wall with a flat or shop on both sides.
bool CrossesUnitBoundaryWall(const TPipePath& Path);
/// The wall the segment crosses, an exterior wall winning over the others
/// (storeys in order, walls in plan order); nullptr when none.
TNetPath* GetCrossedWall(const TPipePath& Path);
/// The flat or shop holding the segment's end knot.
IPlanRegion* GetEndUnit(const TPipePath& Path);
/// The two knots lie on different storeys (or one on none). Refined, duplex
/// partners and a ground floor with its mezzanine count as one storey.
/// StartUnit and EndUnit receive the unit (any kind) at each knot.
bool ChangesStorey(const TPipePath& Path, bool Refine, IPlanRegion** StartUnit = nullptr,
                   IPlanRegion** EndUnit = nullptr);
/// A refined storey change between two units, neither a common area.
bool CrossesUnitCeiling(const TPipePath& Path);
/// The in-unit segment leaves for a unit other than its meter's (or the
/// meter unit's duplex partner), by a storey change or through a unit-boundary wall.
bool EntersForeignUnit(const TPipePath& Path);
/// The part stands in the unit, or outdoors or in a garden within 5 m of
/// one of its doors, or in a room joined to one of its rooms by a door.
bool IsWithinUnitReach(TPipePart& Part, IPlanRegion* Unit);
/// From the segment on, the line runs without branching to a segment that
/// ends at an appliance.
bool IsSingleRunToAppliance(const TPipePath& Path);
