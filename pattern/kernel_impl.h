// The kernels of kernel.h, written once over an instruction set `O` that supplies a vector type
// O::V of O::kWidth doubles with the arithmetic operators, and set, load, store, fma (a·b + c),
// sqrt and sincos. Included by kernel_avx2.cc and kernel_generic.cc alone, each with its own O in
// an unnamed namespace, so that no function compiled for one target is ever linked into the
// other.
//
// Each tile holds kLanes observation points as kLanes/O::kWidth vectors. The far kernel keeps
// every vector's six sums in registers while it walks the sources once; the near kernel, whose
// twelve sums fill the registers of one vector, walks the sources once per vector.
#pragma once

#include <cstddef>

#include "pattern/kernel.h"

namespace ombrelta::pattern::detail {
namespace {

template <class O>
void far_sums_impl(const Sources& s, const Observers& o, double* out, std::size_t tile_begin,
                   std::size_t tile_end) {
  using V = typename O::V;
  constexpr std::size_t kGroups = kLanes / O::kWidth;
  const std::size_t m = o.m;
  for (std::size_t tile = tile_begin; tile < tile_end; ++tile) {
    const std::size_t base = tile * kLanes;
    V kx[kGroups], ky[kGroups], kz[kGroups];
    V axr[kGroups], axi[kGroups], ayr[kGroups], ayi[kGroups], azr[kGroups], azi[kGroups];
    for (std::size_t g = 0; g < kGroups; ++g) {
      kx[g] = O::load(o.x + base + g * O::kWidth);
      ky[g] = O::load(o.y + base + g * O::kWidth);
      kz[g] = O::load(o.z + base + g * O::kWidth);
      axr[g] = axi[g] = ayr[g] = ayi[g] = azr[g] = azi[g] = O::set(0.0);
    }
    for (std::size_t n = 0; n < s.n; ++n) {
      const V x = O::set(s.x[n]), y = O::set(s.y[n]), z = O::set(s.z[n]);
      const V jxr = O::set(s.jxr[n]), jxi = O::set(s.jxi[n]);
      const V jyr = O::set(s.jyr[n]), jyi = O::set(s.jyi[n]);
      const V jzr = O::set(s.jzr[n]), jzi = O::set(s.jzi[n]);
      for (std::size_t g = 0; g < kGroups; ++g) {
        // The phase k·r̂·r_n (5 flops), then e^{jφ} = c + j·s multiplied into J and summed:
        // (Jr + j·Ji)(c + j·s) = (Jr·c − Ji·s) + j·(Jr·s + Ji·c), two fused steps each (24).
        const V phase = O::fma(kx[g], x, O::fma(ky[g], y, kz[g] * z));
        V sn, cs;
        O::sincos(phase, sn, cs);
        axr[g] = O::fma(jxr, cs, O::fma(-jxi, sn, axr[g]));
        axi[g] = O::fma(jxr, sn, O::fma(jxi, cs, axi[g]));
        ayr[g] = O::fma(jyr, cs, O::fma(-jyi, sn, ayr[g]));
        ayi[g] = O::fma(jyr, sn, O::fma(jyi, cs, ayi[g]));
        azr[g] = O::fma(jzr, cs, O::fma(-jzi, sn, azr[g]));
        azi[g] = O::fma(jzr, sn, O::fma(jzi, cs, azi[g]));
      }
    }
    for (std::size_t g = 0; g < kGroups; ++g) {
      const std::size_t i = base + g * O::kWidth;
      O::store(out + 0 * m + i, axr[g]);
      O::store(out + 1 * m + i, axi[g]);
      O::store(out + 2 * m + i, ayr[g]);
      O::store(out + 3 * m + i, ayi[g]);
      O::store(out + 4 * m + i, azr[g]);
      O::store(out + 5 * m + i, azi[g]);
    }
  }
}

template <class O>
void near_sums_impl(const Sources& s, double k, const Observers& o, double* h, double* e,
                    std::size_t tile_begin, std::size_t tile_end) {
  using V = typename O::V;
  constexpr std::size_t kGroups = kLanes / O::kWidth;
  const std::size_t m = o.m;
  const V vk = O::set(k);
  const V one = O::set(1.0);
  const V three = O::set(3.0);
  const V inv_k = O::set(1.0 / k);
  for (std::size_t tile = tile_begin; tile < tile_end; ++tile) {
    for (std::size_t g = 0; g < kGroups; ++g) {
      const std::size_t i = tile * kLanes + g * O::kWidth;
      const V ox = O::load(o.x + i), oy = O::load(o.y + i), oz = O::load(o.z + i);
      V hxr = O::set(0.0), hxi = hxr, hyr = hxr, hyi = hxr, hzr = hxr, hzi = hxr;
      V exr = hxr, exi = hxr, eyr = hxr, eyi = hxr, ezr = hxr, ezi = hxr;
      for (std::size_t n = 0; n < s.n; ++n) {
        const V jxr = O::set(s.jxr[n]), jxi = O::set(s.jxi[n]);
        const V jyr = O::set(s.jyr[n]), jyi = O::set(s.jyi[n]);
        const V jzr = O::set(s.jzr[n]), jzi = O::set(s.jzi[n]);
        // 1. R = r_obs − r_n, its length and unit vector (3 + 5 + 3 flops), the phase kR (1).
        const V rx = ox - O::set(s.x[n]), ry = oy - O::set(s.y[n]), rz = oz - O::set(s.z[n]);
        const V r2 = O::fma(rx, rx, O::fma(ry, ry, rz * rz));
        const V len = O::sqrt(r2);
        const V inv = one / len;
        const V ux = rx * inv, uy = ry * inv, uz = rz * inv;
        V sn, cs;
        O::sincos(vk * len, sn, cs);
        // 2. g = e^{−jkR}/R = (c − j·s)/R (2), t = 1/(kR) (1).
        const V gr = cs * inv, gi = -(sn * inv);
        const V t = inv * inv_k;
        // 3. H: the factor (1/R + jk)·g (4), J × R̂ (12), their product summed (24).
        const V fhr = O::fma(inv, gr, -(vk * gi)), fhi = O::fma(inv, gi, vk * gr);
        const V cxr = O::fma(jyr, uz, -(jzr * uy)), cxi = O::fma(jyi, uz, -(jzi * uy));
        const V cyr = O::fma(jzr, ux, -(jxr * uz)), cyi = O::fma(jzi, ux, -(jxi * uz));
        const V czr = O::fma(jxr, uy, -(jyr * ux)), czi = O::fma(jxi, uy, -(jyi * ux));
        hxr = O::fma(fhr, cxr, O::fma(-fhi, cxi, hxr));
        hxi = O::fma(fhr, cxi, O::fma(fhi, cxr, hxi));
        hyr = O::fma(fhr, cyr, O::fma(-fhi, cyi, hyr));
        hyi = O::fma(fhr, cyi, O::fma(fhi, cyr, hyi));
        hzr = O::fma(fhr, czr, O::fma(-fhi, czi, hzr));
        hzi = O::fma(fhr, czi, O::fma(fhi, czr, hzi));
        // 4. E: J·R̂ (10); A = (1 − t²) − j·t and B = (1 − 3t²) − j·3t (1 + 1 + 2 + 1);
        //    B·(J·R̂) (6); V = A·J − B·(J·R̂)·R̂ (30); −jk·g (2); its product with V summed (24).
        const V dr = O::fma(jxr, ux, O::fma(jyr, uy, jzr * uz));
        const V di = O::fma(jxi, ux, O::fma(jyi, uy, jzi * uz));
        const V t2 = t * t;
        const V ar = one - t2, ai = -t;
        const V br = O::fma(-three, t2, one), bi = -(three * t);
        const V bdr = O::fma(br, dr, -(bi * di)), bdi = O::fma(br, di, bi * dr);
        const V vxr = O::fma(-bdr, ux, O::fma(-ai, jxi, ar * jxr));
        const V vxi = O::fma(-bdi, ux, O::fma(ai, jxr, ar * jxi));
        const V vyr = O::fma(-bdr, uy, O::fma(-ai, jyi, ar * jyr));
        const V vyi = O::fma(-bdi, uy, O::fma(ai, jyr, ar * jyi));
        const V vzr = O::fma(-bdr, uz, O::fma(-ai, jzi, ar * jzr));
        const V vzi = O::fma(-bdi, uz, O::fma(ai, jzr, ar * jzi));
        const V fer = vk * gi, fei = -(vk * gr);
        exr = O::fma(fer, vxr, O::fma(-fei, vxi, exr));
        exi = O::fma(fer, vxi, O::fma(fei, vxr, exi));
        eyr = O::fma(fer, vyr, O::fma(-fei, vyi, eyr));
        eyi = O::fma(fer, vyi, O::fma(fei, vyr, eyi));
        ezr = O::fma(fer, vzr, O::fma(-fei, vzi, ezr));
        ezi = O::fma(fer, vzi, O::fma(fei, vzr, ezi));
      }
      O::store(h + 0 * m + i, hxr);
      O::store(h + 1 * m + i, hxi);
      O::store(h + 2 * m + i, hyr);
      O::store(h + 3 * m + i, hyi);
      O::store(h + 4 * m + i, hzr);
      O::store(h + 5 * m + i, hzi);
      O::store(e + 0 * m + i, exr);
      O::store(e + 1 * m + i, exi);
      O::store(e + 2 * m + i, eyr);
      O::store(e + 3 * m + i, eyi);
      O::store(e + 4 * m + i, ezr);
      O::store(e + 5 * m + i, ezi);
    }
  }
}

}  // namespace
}  // namespace ombrelta::pattern::detail
