#pragma once
// The project type of a relief project, and the recognition of a type from
// an imported grid.
#include <cstdint>
#include <iosfwd>

#include "geometry.h"

namespace zolt {

// The numbers are those of the project text kinds (project_text.h) and of
// the New Project list's order of the settings.
enum class ProjectType : std::uint8_t {
  None = 0,          // none recognised
  Normal = 1,        // NormalType
  Plane = 2,         // PlaneType
  PlaneBorder = 3,   // PlaneBorderType: Plane with border
  HalfCylinder = 4,  // HalfCylinderType
  HalfSphere = 5,    // HalfSphereType
};
// The short names the engine and its tests use.
inline constexpr ProjectType ntNone = ProjectType::None;
inline constexpr ProjectType ntSphere = ProjectType::Normal;
inline constexpr ProjectType ntPlane1 = ProjectType::Plane;
inline constexpr ProjectType ntPlane2 = ProjectType::PlaneBorder;
inline constexpr ProjectType ntHCylin = ProjectType::HalfCylinder;
inline constexpr ProjectType ntHSpher = ProjectType::HalfSphere;
// The type's name (ZoltTypeName), for messages and test output.
std::ostream& operator<<(std::ostream& out, ProjectType t);

// The name of the New Project list: "Normal", "Plane", "Plane with border",
// "Half Cylinder", "Half Sphere"; "none" for ntNone.
const char* ZoltTypeName(ProjectType t);
// The stitching type a project of the type uses (ntNone: that of Normal).
StitchType ZoltStitchType(ProjectType t);
// Whether a grid of I x J points can hold the type's layout (its range, the
// closing columns, the rims and poles around it). At most 257 each way; at
// least Normal 8 x 6, Plane 2 x 2, Plane with border 4 x 4, Half Sphere
// 3 x 6, Half Cylinder 3 x 2.
bool ZoltLayoutFits(ProjectType t, int I, int J);

// The type of an imported grid by its stitching type.
//   sphere:   ntSphere when the grid has the Normal layout (and is at least
//             8 x 8), otherwise ntHSpher (8 columns or more) or ntNone
//   plane:    ntPlane2 when the corner equals its two neighbours (and the
//             grid is at least 8 x 8; ntNone when smaller), otherwise ntPlane1
//   cylinder: ntHCylin with 8 columns or more, otherwise ntNone
ProjectType RecognizeSphere(const ControlGrid& CS);
ProjectType RecognizePlane(const ControlGrid& CS);
ProjectType RecognizeCylinder(const ControlGrid& CS);

}  // namespace zolt
