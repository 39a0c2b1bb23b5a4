#pragma once
// The undo ring: 256 complete editing states (grid plus one side's heights).
#include <cstdint>
#include <memory>
#include <vector>

#include "uDbl3D.h"

namespace zolt {

struct TUbufState {
  TScType ScType = SCTYPE_SPHERE;
  std::int32_t CPMaxI = 0;
  std::int32_t CPMaxJ = 0;
  std::int32_t Count = 0;
  std::vector<TDbl3D> CP;  // element j * CPMaxI + i
  std::vector<std::uint8_t> SP;
  std::vector<std::uint8_t> RP;
  std::vector<std::int32_t> GP;
};

struct TUBuf {
  int p0 = 0;  // current slot
  int p1 = 0;  // newest slot
  bool b[256] = {};
  TUbufState d[256];
  std::unique_ptr<std::uint8_t[]> h;  // 256 x 65536 height bytes, allocated once by UBufInit
};

}  // namespace zolt
