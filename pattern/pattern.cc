// The two-step physical optics of pattern.h: the surfaces sampled by the rule stated there, the
// feed's field on the subreflector, the near field of its currents on the main reflector, and the
// far field of the main reflector's currents with the figures read off it.
#include "pattern/pattern.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <thread>

#include "antenna/reflectors.h"
#include "complete/families.h"
#include "pattern/kernel.h"

namespace ombrelta::pattern {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr Vec3 kX{1.0, 0.0, 0.0};
constexpr Vec3 kY{0.0, 1.0, 0.0};
constexpr Vec3 kZ{0.0, 0.0, 1.0};
constexpr int kPanelNodes = 8;      // Gauss–Legendre nodes per radial panel
constexpr int kMinRingNodes = 8;
constexpr int kLengthSteps = 64;    // polygon steps for a surface's radial and ring lengths
constexpr int kMaxThreads = 1024;
constexpr double kMaxQ = 1000.0;
constexpr std::size_t kSourceBlock = 4096;  // sources per block when few directions are asked
constexpr std::size_t kFewTiles = 64;       // fewer observation tiles than this: sources in blocks
constexpr int kSection = 8;
// A compass search's eight neighbours.
constexpr std::array<std::array<int, 2>, 8> kCompass{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}}};                 // points per evaluation of a section search

using Complex = std::complex<double>;

struct CVec {
  Complex x, y, z;
};

Complex cdot(const CVec& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
CVec cross(const Vec3& a, const CVec& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
CVec scale(Complex s, const Vec3& v) { return {s * v.x, s * v.y, s * v.z}; }
CVec operator+(const CVec& a, const CVec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Gauss–Legendre nodes and weights on [−1, 1], by Newton's method on the three-term recurrence
// from Tricomi's initial estimates; to rounding for every n used here (up to a few thousand).
void gauss_legendre(int n, std::vector<double>& x, std::vector<double>& w) {
  x.assign(static_cast<std::size_t>(n), 0.0);
  w.assign(static_cast<std::size_t>(n), 0.0);
  for (int i = 0; i < (n + 1) / 2; ++i) {
    double z = std::cos(kPi * (i + 0.75) / (n + 0.5));
    double dp = 0;
    for (int iteration = 0; iteration < 100; ++iteration) {
      double p0 = 1.0;
      double p1 = z;
      for (int j = 2; j <= n; ++j) {
        const double p2 = ((2.0 * j - 1.0) * z * p1 - (j - 1.0) * p0) / j;
        p0 = p1;
        p1 = p2;
      }
      if (n == 1) p0 = 1.0;
      dp = n * (z * p1 - p0) / (z * z - 1.0);
      const double step = p1 / dp;
      z -= step;
      if (std::abs(step) < 1e-16) break;
    }
    const auto lo = static_cast<std::size_t>(i);
    const auto hi = static_cast<std::size_t>(n - 1 - i);
    x[lo] = -z;
    x[hi] = z;
    w[lo] = w[hi] = 2.0 / ((1.0 - z * z) * dp * dp);
  }
}

// Runs fn(begin, end) over [0, count) in blocks, on `threads` threads (0: every core), each
// thread given at least kPairsPerThread source–observer pairs (`pairs` in all): a thread
// started for less costs more than it saves, and on a busy machine the slowest holds up all.
constexpr double kPairsPerThread = 2e5;
// When `progress` is given, the calling thread reports after each block it has done the share
// of blocks handed out so far, under the name `stage`: the callback is never called from two
// threads.
template <class Fn>
void parallel(std::size_t count, int threads, double pairs, const Fn& fn, const Progress* progress = nullptr,
              const char* stage = "") {
  unsigned n = threads > 0 ? static_cast<unsigned>(threads) : std::max(1u, std::thread::hardware_concurrency());
  n = static_cast<unsigned>(std::min<std::size_t>(n, std::max<std::size_t>(count, 1)));
  n = static_cast<unsigned>(std::clamp(pairs / kPairsPerThread, 1.0, static_cast<double>(n)));
  if (n <= 1 && progress == nullptr) {
    fn(std::size_t{0}, count);
    return;
  }
  // Blocks of about an eighth of a thread's share, handed out in turn, so that a slow core does
  // not hold up the others.
  const std::size_t block = std::max<std::size_t>(1, count / (std::size_t{8} * n));
  std::atomic<std::size_t> next{0};
  // The stage is said begun before any block: on a busy machine the other threads may take every
  // block before the calling thread takes one, and its reports would then be the last alone.
  if (progress != nullptr) (*progress)(stage, 0.0);
  const auto work = [&](bool caller) {
    for (;;) {
      const std::size_t begin = next.fetch_add(block);
      if (begin >= count) return;
      fn(begin, std::min(count, begin + block));
      if (caller && progress != nullptr) {
        (*progress)(stage, std::min(1.0, static_cast<double>(next.load()) / static_cast<double>(count)));
      }
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(n - 1);
  for (unsigned i = 1; i < n; ++i) pool.emplace_back(work, false);
  work(true);
  for (std::thread& t : pool) t.join();
  if (progress != nullptr) (*progress)(stage, 1.0);  // the others may have taken the last blocks
}

// --- Checks ---------------------------------------------------------------------------------

void require(bool ok, const char* words) {
  if (!ok) throw PatternError(words);
}

}  // namespace

void check_request(const Request& r) {
  require(std::isfinite(r.wavelength) && r.wavelength > 0, "the wavelength must be a positive number");
  require(std::isfinite(r.theta_step) && r.theta_step > 0, "the θ step must be a positive angle");
  require(std::isfinite(r.theta_min) && std::isfinite(r.theta_max) && r.theta_min <= r.theta_max,
          "the θ range must run from a smaller angle to a larger one");
  require(r.theta_min >= -kPi && r.theta_max <= kPi, "the θ range must lie within ±180°");
  require(!r.phi.empty(), "at least one cut azimuth φ is needed");
  for (const double p : r.phi) require(std::isfinite(p), "a cut azimuth φ must be a finite angle");
  const double points = std::floor((r.theta_max - r.theta_min) / r.theta_step * (1 + 1e-12)) + 1;
  require(points * static_cast<double>(r.phi.size()) <= static_cast<double>(kMaxDirections),
          "the cuts ask for more points than a pattern holds (at most 2 million)");
  require(r.uv_points >= 0 && static_cast<double>(r.uv_points) * r.uv_points <= static_cast<double>(kMaxDirections),
          "the u–v grid must have from 0 to 1414 points a side");
  require(std::isfinite(r.uv_max) && r.uv_max >= 0 && r.uv_max <= 1,
          "the u–v grid's extent must lie between 0 and 1");
  require(r.threads >= 0 && r.threads <= kMaxThreads, "the thread count must lie between 0 and 1024");
  for (const double d : {r.sampling.sub_density, r.sampling.main_density}) {
    require(std::isfinite(d) && d >= kMinDensity && d <= kMaxDensity,
            "the sampling density must lie between 1 and 64 points per wavelength");
  }
}

namespace {

// --- The surfaces ---------------------------------------------------------------------------

// The antenna's conic and cone, checked.
struct Geometry {
  DualReflector a;
  double c = 0, ca = 0;  // half the interfocal distance, the semi-axis c/e
  Vec3 toward_f1;        // unit, F2 → F1
  Vec3 b1, b2;           // the cone's azimuth 0 and 90° directions at right angles to the axis
  bool ellipse = false;
};

Geometry geometry(const DualReflector& a) {
  require(std::isfinite(a.F) && a.F > 0, "the focal length must be a positive length");
  require(std::isfinite(a.e) && a.e > 0 && a.e != 1.0, "the eccentricity must be positive and not 1");
  require(finite(a.F2) && norm(a.F2) > 0, "the feed point F2 must be a point apart from F1");
  require(finite(a.feed_axis) && norm(a.feed_axis) > 0, "the feed axis must be a direction");
  require(std::isfinite(a.Te) && a.Te > 0 && a.Te < kPi / 2,
          "the feed's cone half angle must lie between 0° and 90°");
  Geometry g;
  g.a = a;
  g.a.feed_axis = unit(a.feed_axis);
  g.c = 0.5 * norm(a.F2);
  g.ca = g.c / a.e;
  g.ellipse = a.e < 1.0;
  g.toward_f1 = (-1.0 / norm(a.F2)) * a.F2;
  const Vec3 across = cross(kZ, g.a.feed_axis);
  g.b1 = norm(across) > 1e-9 ? unit(across) : kY;
  g.b2 = cross(g.a.feed_axis, g.b1);
  return g;
}

// One feed direction's points on both reflectors.
struct Ray {
  bool ok = false;
  Vec3 v;          // the feed's direction
  double t = 0;    // its angle from the feed axis
  Vec3 ps, ns;     // subreflector point and unit normal (towards F2)
  double rho = 0;  // F2 to ps
  double r1 = 0;   // F1 to ps
  Vec3 pm, nm;     // main reflector point and unit normal (towards F1)
  Vec3 u;          // unit direction from F1 (or through it) to pm
  double rm = 0;   // F1 to pm
};

Ray ray(const Geometry& g, double t, double phi) {
  Ray r;
  r.t = t;
  r.v = std::cos(t) * g.a.feed_axis + std::sin(t) * (std::cos(phi) * g.b1 + std::sin(phi) * g.b2);
  // The conic's polar form about F2 (pattern.h); both numerator and denominator are negative
  // on the ellipse, positive on the hyperbola's sheet around F1 where it is met.
  const double denominator = g.c * dot(r.v, g.toward_f1) - g.ca;
  r.rho = (g.c * g.c - g.ca * g.ca) / denominator;
  if (!(r.rho > 0) || !std::isfinite(r.rho)) return r;
  r.ps = g.a.F2 + r.rho * r.v;
  r.r1 = norm(r.ps);
  const Vec3 from_f1 = (1.0 / r.r1) * r.ps;
  // Normal: the gradient of |P − F2| ∓ |P − F1| (hyperbola, ellipse), turned towards F2.
  Vec3 n = g.ellipse ? r.v + from_f1 : r.v - from_f1;
  n = unit(n);
  r.ns = dot(n, r.v) < 0 ? n : -1.0 * n;
  // The reflected ray seems to leave F1 (hyperbola) or passes through it (ellipse).
  r.u = g.ellipse ? -1.0 * from_f1 : from_f1;
  if (!(r.u.x < 1.0 - 1e-12)) return r;
  r.rm = 2.0 * g.a.F / (1.0 - r.u.x);
  r.pm = r.rm * r.u;
  r.nm = unit(kX - r.u);
  r.ok = finite(r.pm) && finite(r.ps);
  return r;
}

// The sample points of one reflector over the feed's cone: rings at the Gauss–Legendre nodes in
// t, each ring's azimuths by the trapezoidal rule (pattern.h).
struct ConeGrid {
  std::vector<double> t, phi, domega;  // per sample: the feed direction and its solid angle
};

ConeGrid cone_grid(const Geometry& g, bool main, double density, double wavelength) {
  const auto point = [&](double t, double phi) {
    const Ray r = ray(g, t, phi);
    require(r.ok, "the feed's cone runs past the subreflector's conic or the paraboloid");
    return main ? r.pm : r.ps;
  };
  double radial = 0;
  for (const double phi : {0.0, 0.5 * kPi, kPi, 1.5 * kPi}) {
    double length = 0;
    Vec3 previous = point(0.0, phi);
    for (int i = 1; i <= kLengthSteps; ++i) {
      const Vec3 p = point(g.a.Te * i / kLengthSteps, phi);
      length += norm(p - previous);
      previous = p;
    }
    radial = std::max(radial, length);
  }
  const double panels_wanted = std::ceil(density * radial / wavelength / kPanelNodes);
  require(panels_wanted * kPanelNodes <= static_cast<double>(kMaxSamples),
          "the reflectors are too many wavelengths across to sample (at most 2 million points each)");
  const int panels = std::max(1, static_cast<int>(panels_wanted));
  const auto ring_length = [&](double t) {
    double perimeter = 0;
    Vec3 previous = point(t, 0.0);
    for (int i = 1; i <= kLengthSteps; ++i) {
      const Vec3 q = point(t, 2.0 * kPi * i / kLengthSteps);
      perimeter += norm(q - previous);
      previous = q;
    }
    return perimeter;
  };
  // The rings' perimeters grow from 0 at the axis to the rim's: a request far past the limit
  // is refused before the rings are made.
  require(static_cast<double>(panels * kPanelNodes) * 0.25 * density * ring_length(g.a.Te) / wavelength <=
              static_cast<double>(kMaxSamples),
          "the reflectors are too many wavelengths across to sample (at most 2 million points each)");
  std::vector<double> gx;
  std::vector<double> gw;
  gauss_legendre(kPanelNodes, gx, gw);
  ConeGrid grid;
  const double h = g.a.Te / panels;
  for (int p = 0; p < panels; ++p) {
    for (int j = 0; j < kPanelNodes; ++j) {
      const double t = h * (p + 0.5 * (gx[static_cast<std::size_t>(j)] + 1.0));
      const double wt = 0.5 * h * gw[static_cast<std::size_t>(j)] * std::sin(t);
      const double nodes = std::max<double>(kMinRingNodes, std::ceil(density * ring_length(t) / wavelength));
      require(static_cast<double>(grid.t.size()) + nodes <= static_cast<double>(kMaxSamples),
              "the reflectors are too many wavelengths across to sample (at most 2 million points each)");
      const int n = static_cast<int>(nodes);
      for (int k = 0; k < n; ++k) {
        grid.t.push_back(t);
        grid.phi.push_back(2.0 * kPi * k / n);
        grid.domega.push_back(wt * 2.0 * kPi / n);
      }
    }
  }
  return grid;
}

// The feed's polarisation vector at the direction v (Ludwig's third definition about the axis),
// complex for circular polarisation: right-hand (b1 − j·b2)/√2, (b1, b2, axis) right-handed.
CVec feed_polarisation(const Geometry& g, Polarisation pol, const Vec3& v) {
  const Vec3 px = antenna::ludwig3_copolar(g.a.feed_axis, g.b1, v);
  const Vec3 py = antenna::ludwig3_copolar(g.a.feed_axis, g.b2, v);
  const double s = std::sqrt(0.5);
  switch (pol) {
    case Polarisation::kX: return scale(1.0, px);
    case Polarisation::kY: return scale(1.0, py);
    case Polarisation::kRhcp: return scale(s, px) + scale(Complex(0, -s), py);
    case Polarisation::kLhcp: return scale(s, px) + scale(Complex(0, s), py);
  }
  return {};
}

void push(Currents& c, const Vec3& p, const CVec& j) {
  c.x.push_back(p.x);
  c.y.push_back(p.y);
  c.z.push_back(p.z);
  c.jx_re.push_back(j.x.real());
  c.jx_im.push_back(j.x.imag());
  c.jy_re.push_back(j.y.real());
  c.jy_im.push_back(j.y.imag());
  c.jz_re.push_back(j.z.real());
  c.jz_im.push_back(j.z.imag());
}

detail::Sources sources(const Currents& c, std::size_t from = 0) {
  return {c.x.data() + from,     c.y.data() + from,     c.z.data() + from,
          c.jx_re.data() + from, c.jx_im.data() + from, c.jy_re.data() + from,
          c.jy_im.data() + from, c.jz_re.data() + from, c.jz_im.data() + from,
          c.size() - from};
}

std::size_t padded(std::size_t m) { return (m + detail::kLanes - 1) / detail::kLanes * detail::kLanes; }

// --- The far field and what is read off it ---------------------------------------------------

// far_field, its progress reported under `stage` when `progress` is given (parallel).
FarField far_field_reporting(const Currents& currents, double wavelength, const std::vector<Vec3>& dirs, int threads,
                             const Progress* progress, const char* stage);

struct Field {
  Complex co, cross;
};

Vec3 direction(double theta, double phi) {
  return std::cos(theta) * kX + std::sin(theta) * (std::cos(phi) * kY + std::sin(phi) * kZ);
}

// The co- and cross-polar fields (Ludwig's third definition about +x) of the far fields.
std::vector<Field> project(const FarField& f, const std::vector<Vec3>& dirs, Polarisation co) {
  std::vector<Field> out(dirs.size());
  const double s = std::sqrt(0.5);
  for (std::size_t i = 0; i < dirs.size(); ++i) {
    const CVec e{{f.ex_re[i], f.ex_im[i]}, {f.ey_re[i], f.ey_im[i]}, {f.ez_re[i], f.ez_im[i]}};
    const Complex ex = cdot(e, antenna::ludwig3_copolar(kX, kY, dirs[i]));
    const Complex ey = cdot(e, antenna::ludwig3_copolar(kX, kZ, dirs[i]));
    // A field's component along the unit vector c is E·conj(c): right-hand (x̂ − jŷ)/√2 gives
    // (Ex + j·Ey)/√2.
    const Complex rh = s * (ex + Complex(0, 1) * ey);
    const Complex lh = s * (ex - Complex(0, 1) * ey);
    switch (co) {
      case Polarisation::kX: out[i] = {ex, ey}; break;
      case Polarisation::kY: out[i] = {ey, ex}; break;
      case Polarisation::kRhcp: out[i] = {rh, lh}; break;
      case Polarisation::kLhcp: out[i] = {lh, rh}; break;
    }
  }
  return out;
}

// Everything the far-field figures need about one request.
class Radiator {
 public:
  Radiator(const Currents& c, double reference_power, Polarisation co, const Request& r)
      : currents_(c), power_(reference_power), co_(co), request_(r) {}

  std::vector<Field> fields(const std::vector<Vec3>& dirs) const {
    return project(far_field(currents_, request_.wavelength, dirs, request_.threads), dirs, co_);
  }
  // Gain 4π·U/P of a field, U = |rE|²/2.
  double gain(const Complex& f) const { return 4.0 * kPi * 0.5 * std::norm(f) / power_; }
  double co_gain(const Vec3& d) const {
    const std::vector<Field> f = fields({d});
    return f.empty() ? 0.0 : gain(f.front().co);
  }
  double co_gain(double theta, double phi) const { return co_gain(direction(theta, phi)); }

 private:
  const Currents& currents_;
  double power_;
  Polarisation co_;
  const Request& request_;
};

double to_dB(double ratio) { return 10.0 * std::log10(ratio); }

FieldPoint point_of(const Radiator& rad, double theta, double phi, const Field& f) {
  return {theta, phi, to_dB(rad.gain(f.co)), to_dB(rad.gain(f.cross)), std::arg(f.co), std::arg(f.cross)};
}

// A search along a cut, run in step with the others so that each evaluation of the far field
// serves them all: a crossing of `level` between a (above) and b (below), keeping the ninth of
// the interval where the gain first falls below it; or a maximum in [a, b] (taken unimodal
// there), keeping the two ninths about the best point. Both to 1e-11 rad.
struct Search {
  double phi = 0, a = 0, b = 0;
  bool maximum = false;
  double level = 0;
  double theta = kNaN, gain = -1;  // the result
  std::size_t owner = 0;           // the cut (and side) it belongs to
};

void run_searches(const Radiator& rad, std::vector<Search>& searches) {
  for (;;) {
    std::vector<Vec3> dirs;
    std::vector<std::size_t> active;
    for (std::size_t s = 0; s < searches.size(); ++s) {
      const Search& q = searches[s];
      if (std::abs(q.b - q.a) <= 1e-11) continue;
      active.push_back(s);
      for (int i = 1; i <= kSection; ++i) dirs.push_back(direction(q.a + (q.b - q.a) * i / (kSection + 1), q.phi));
    }
    if (active.empty()) break;
    const std::vector<Field> f = rad.fields(dirs);
    for (std::size_t k = 0; k < active.size(); ++k) {
      Search& q = searches[active[k]];
      const double h = (q.b - q.a) / (kSection + 1);
      const auto gain = [&](int i) { return rad.gain(f[k * kSection + static_cast<std::size_t>(i) - 1].co); };
      if (q.maximum) {
        int pick = 1;
        for (int i = 2; i <= kSection; ++i) {
          if (gain(i) > gain(pick)) pick = i;
        }
        if (gain(pick) > q.gain) {
          q.gain = gain(pick);
          q.theta = q.a + h * pick;
        }
        const double centre = q.a + h * pick;
        q.a = centre - h;
        q.b = centre + h;
      } else {
        int below = kSection + 1;
        for (int i = 1; i <= kSection; ++i) {
          if (gain(i) < q.level) {
            below = i;
            break;
          }
        }
        const double a = q.a;
        q.a = a + h * (below - 1);
        q.b = a + h * below;
      }
    }
  }
  for (Search& q : searches) {
    if (!q.maximum) q.theta = 0.5 * (q.a + q.b);
  }
}

// Each cut's half-power beamwidth and first sidelobes (Cut), every cut's searches in step.
void cut_figures(const Radiator& rad, std::vector<Cut>& cuts) {
  // 1. Each cut's peak, about its best sample.
  std::vector<std::size_t> top(cuts.size(), 0);
  std::vector<Search> peaks;
  for (std::size_t c = 0; c < cuts.size(); ++c) {
    Cut& cut = cuts[c];
    cut.hpbw = cut.first_sidelobe_dB = cut.first_sidelobe_theta = kNaN;
    const std::vector<FieldPoint>& p = cut.points;
    for (std::size_t i = 1; i < p.size(); ++i) {
      if (p[i].co_dB > p[top[c]].co_dB) top[c] = i;
    }
    Search q;
    q.phi = cut.phi;
    q.maximum = true;
    q.theta = p[top[c]].theta;
    q.gain = std::pow(10.0, p[top[c]].co_dB / 10.0);
    q.a = top[c] > 0 ? p[top[c] - 1].theta : q.theta;
    q.b = top[c] + 1 < p.size() ? p[top[c] + 1].theta : q.theta;
    peaks.push_back(q);
  }
  run_searches(rad, peaks);

  // 2. The −3 dB crossings on either side: between the last sample above half the peak and the
  //    first below.
  std::vector<Search> edges;
  std::vector<std::array<std::size_t, 2>> beyond(cuts.size(), {0, 0});
  for (std::size_t c = 0; c < cuts.size(); ++c) {
    const std::vector<FieldPoint>& p = cuts[c].points;
    const double half_dB = to_dB(0.5 * peaks[c].gain);
    for (std::size_t side = 0; side < 2; ++side) {
      const long stepping = side == 0 ? -1 : 1;
      for (long i = static_cast<long>(top[c]); i + stepping >= 0 && i + stepping < static_cast<long>(p.size()); i += stepping) {
        const auto j = static_cast<std::size_t>(i + stepping);
        if (p[j].co_dB < half_dB) {
          Search q;
          q.phi = cuts[c].phi;
          q.level = 0.5 * peaks[c].gain;
          q.a = p[static_cast<std::size_t>(i)].theta;
          q.b = p[j].theta;
          q.owner = 2 * c + side;
          edges.push_back(q);
          beyond[c][side] = j;
          break;
        }
      }
    }
  }
  run_searches(rad, edges);
  std::vector<std::array<double, 2>> edge(cuts.size(), {kNaN, kNaN});
  for (const Search& q : edges) edge[q.owner / 2][q.owner % 2] = q.theta;

  // 3. The first sidelobe on each side: past the crossing, the first sample maximum after the
  //    first sample minimum, refined over the two samples about it.
  std::vector<Search> lobes;
  for (std::size_t c = 0; c < cuts.size(); ++c) {
    const std::vector<FieldPoint>& p = cuts[c].points;
    if (std::isfinite(edge[c][0]) && std::isfinite(edge[c][1])) cuts[c].hpbw = edge[c][1] - edge[c][0];
    for (std::size_t side = 0; side < 2; ++side) {
      if (!std::isfinite(edge[c][side])) continue;
      const long stepping = side == 0 ? -1 : 1;
      bool rising = false;
      for (long i = static_cast<long>(beyond[c][side]); i + stepping >= 0 && i + stepping < static_cast<long>(p.size());
           i += stepping) {
        const auto here = static_cast<std::size_t>(i);
        const auto next = static_cast<std::size_t>(i + stepping);
        if (!rising) {
          rising = p[next].co_dB > p[here].co_dB;
          continue;
        }
        if (p[next].co_dB < p[here].co_dB) {
          const auto previous = static_cast<std::size_t>(i - stepping);
          Search q;
          q.phi = cuts[c].phi;
          q.maximum = true;
          q.a = std::min(p[next].theta, p[previous].theta);
          q.b = std::max(p[next].theta, p[previous].theta);
          q.theta = p[here].theta;
          q.gain = std::pow(10.0, p[here].co_dB / 10.0);
          q.owner = c;
          lobes.push_back(q);
          break;
        }
      }
    }
  }
  run_searches(rad, lobes);
  for (const Search& q : lobes) {
    Cut& cut = cuts[q.owner];
    const double level = to_dB(q.gain / peaks[q.owner].gain);
    if (!(level <= cut.first_sidelobe_dB)) {
      cut.first_sidelobe_dB = level;
      cut.first_sidelobe_theta = q.theta;
    }
  }
}

// The beam peak by a compass search in (u, v) = sin θ·(cos φ, sin φ) from a start, its eight
// neighbours in one evaluation, the step halved when none is better, down to 1e-9.
Vec3 beam_peak(const Radiator& rad, Vec3 start, double step) {
  double u = start.y;
  double v = start.z;
  const auto dir = [](double uu, double vv) {
    return Vec3{std::sqrt(std::max(0.0, 1.0 - uu * uu - vv * vv)), uu, vv};
  };
  double best = rad.co_gain(dir(u, v));
  while (step > 1e-9) {
    std::vector<Vec3> around(kCompass.size());
    std::transform(kCompass.begin(), kCompass.end(), around.begin(),
                   [&](const std::array<int, 2>& o) { return dir(u + o[0] * step, v + o[1] * step); });
    const std::vector<Field> f = rad.fields(around);
    int pick = -1;
    for (int i = 0; i < 8; ++i) {
      const double g = rad.gain(f[static_cast<std::size_t>(i)].co);
      if (g > best) {
        best = g;
        pick = i;
      }
    }
    if (pick < 0) {
      step *= 0.5;
      continue;
    }
    u = around[static_cast<std::size_t>(pick)].y;
    v = around[static_cast<std::size_t>(pick)].z;
  }
  return dir(u, v);
}

}  // namespace

DualReflector classical(const DoubleDesign& d) {
  const antenna::Reflectors r = antenna::reflectors(d);
  return DualReflector{d.F, r.F2, d.ECC, antenna::feed_axis(r, 0.0), d.THE};
}

DualReflector of_family(const FamilyDesign& d) { return DualReflector{d.F, feed_point(d), d.ECC, feed_axis(d), d.THE}; }

const char* kernel_isa() { return detail::isa(); }

FarField far_field(const Currents& currents, double wavelength, const std::vector<Vec3>& dirs, int threads) {
  return far_field_reporting(currents, wavelength, dirs, threads, nullptr, "");
}

namespace {

FarField far_field_reporting(const Currents& currents, double wavelength, const std::vector<Vec3>& dirs, int threads,
                             const Progress* progress, const char* stage) {
  const double k = 2.0 * kPi / wavelength;
  const std::size_t m = padded(dirs.size());
  std::vector<double> kx(m, 0.0);
  std::vector<double> ky(m, 0.0);
  std::vector<double> kz(m, 0.0);
  std::vector<double> sums(6 * m, 0.0);
  for (std::size_t i = 0; i < dirs.size(); ++i) {
    kx[i] = k * dirs[i].x;
    ky[i] = k * dirs[i].y;
    kz[i] = k * dirs[i].z;
  }
  const detail::Observers o{kx.data(), ky.data(), kz.data(), m};
  const std::size_t tiles = m / detail::kLanes;
  if (tiles >= kFewTiles || currents.size() < 2 * kSourceBlock) {
    const detail::Sources s = sources(currents);
    parallel(
        tiles, threads, static_cast<double>(m) * static_cast<double>(currents.size()),
        [&](std::size_t b, std::size_t e) { detail::far_sums(s, o, sums.data(), b, e); }, progress, stage);
  } else {
    // Too few directions to keep the cores busy: the sources in blocks of kSourceBlock, each
    // block's sums apart, added in the blocks' order. Which way a sum goes depends on the
    // number of directions alone, so that its order, and every bit of the result, is the same
    // on any number of threads.
    const std::size_t blocks = (currents.size() + kSourceBlock - 1) / kSourceBlock;
    std::vector<double> partial(blocks * 6 * m, 0.0);
    parallel(blocks * tiles, threads, static_cast<double>(m) * static_cast<double>(currents.size()), [&](std::size_t b, std::size_t e) {
      for (std::size_t job = b; job < e; ++job) {
        const std::size_t block = job / tiles;
        const std::size_t tile = job % tiles;
        detail::Sources s = sources(currents, block * kSourceBlock);
        s.n = std::min(kSourceBlock, currents.size() - block * kSourceBlock);
        detail::far_sums(s, o, partial.data() + block * 6 * m, tile, tile + 1);
      }
    });
    for (std::size_t block = 0; block < blocks; ++block) {
      for (std::size_t i = 0; i < 6 * m; ++i) sums[i] += partial[block * 6 * m + i];
    }
  }
  // r·E = −jk/(4π)·(S − (S·r̂)r̂).
  FarField f;
  for (auto* v : {&f.ex_re, &f.ex_im, &f.ey_re, &f.ey_im, &f.ez_re, &f.ez_im}) v->resize(dirs.size());
  const Complex factor(0.0, -k / (4.0 * kPi));
  for (std::size_t i = 0; i < dirs.size(); ++i) {
    const CVec sv{{sums[i], sums[m + i]}, {sums[2 * m + i], sums[3 * m + i]}, {sums[4 * m + i], sums[5 * m + i]}};
    const Complex along = cdot(sv, dirs[i]);
    const Complex ex = factor * (sv.x - along * dirs[i].x);
    const Complex ey = factor * (sv.y - along * dirs[i].y);
    const Complex ez = factor * (sv.z - along * dirs[i].z);
    f.ex_re[i] = ex.real();
    f.ex_im[i] = ex.imag();
    f.ey_re[i] = ey.real();
    f.ey_im[i] = ey.imag();
    f.ez_re[i] = ez.real();
    f.ez_im[i] = ez.imag();
  }
  return f;
}

}  // namespace

Currents main_currents(const DualReflector& antenna_in, const Feed& feed, double wavelength,
                       const Sampling& sampling, int threads, Figures& figures, const Progress& progress) {
  const Geometry g = geometry(antenna_in);
  require(std::isfinite(wavelength) && wavelength > 0, "the wavelength must be a positive number");
  require(std::isfinite(feed.q) && feed.q >= 0 && feed.q <= kMaxQ, "the feed exponent q must lie between 0 and 1000");
  require(!feed.horn_diameter || (std::isfinite(*feed.horn_diameter) && *feed.horn_diameter > 0),
          "the horn diameter must be a positive length");
  const double k = 2.0 * kPi / wavelength;
  // The feed's field amplitude for unit power: ∫ ½E0²·cos^2q t dΩ over the front half = 1 gives
  // E0² = (2q + 1)/π (η = 1).
  const double e0 = std::sqrt((2.0 * feed.q + 1.0) / kPi);

  // 1. The subreflector's currents J·dS/(4π), and the feed's power it intercepts:
  //    ½|E|²·|v·n|·dS = ½|E|²·ρ²·dΩ, the feed's flux through the surface element.
  const ConeGrid sg = cone_grid(g, false, sampling.sub_density, wavelength);
  Currents sub;
  double intercepted = 0;
  for (std::size_t i = 0; i < sg.t.size(); ++i) {
    const Ray r = ray(g, sg.t[i], sg.phi[i]);
    const double ds = r.rho * r.rho * sg.domega[i] / std::abs(dot(r.ns, r.v));
    const double amplitude = e0 * std::pow(std::cos(r.t), feed.q) / r.rho;
    const Complex phase = amplitude * std::exp(Complex(0, -k * r.rho));
    const CVec p = feed_polarisation(g, feed.polarisation, r.v);
    const CVec e{phase * p.x, phase * p.y, phase * p.z};
    const CVec h = cross(r.v, e);
    const CVec j = cross(r.ns, h);  // J = 2·n × H, times dS/(4π) below
    const double w = 2.0 * ds / (4.0 * kPi);
    push(sub, r.ps, CVec{w * j.x, w * j.y, w * j.z});
    intercepted += 0.5 * (std::norm(e.x) + std::norm(e.y) + std::norm(e.z)) * r.rho * r.rho * sg.domega[i];
  }

  // 2. The main reflector's points, and the near field of the subreflector's currents there.
  const ConeGrid mg = cone_grid(g, true, sampling.main_density, wavelength);
  const std::size_t n = mg.t.size();
  const std::size_t m = padded(n);
  std::vector<double> ox(m, 0.0);
  std::vector<double> oy(m, 0.0);
  std::vector<double> oz(m, 0.0);
  std::vector<Ray> rays(n);
  double go_amplitude = 0;
  for (std::size_t i = 0; i < n; ++i) {
    rays[i] = ray(g, mg.t[i], mg.phi[i]);
    ox[i] = rays[i].pm.x;
    oy[i] = rays[i].pm.y;
    oz[i] = rays[i].pm.z;
    // GO: √(U·dA/dΩ)·dΩ, U = ½E0²·cos^2q t, dA/dΩ = (r_m·ρ/r1)² (antenna::aperture_per_solid_angle).
    const double u = 0.5 * e0 * e0 * std::pow(std::cos(rays[i].t), 2.0 * feed.q);
    go_amplitude += std::sqrt(u) * rays[i].rm * rays[i].rho / rays[i].r1 * mg.domega[i];
  }
  // Padding points far away, so that no division meets a zero distance; their sums are dropped.
  for (std::size_t i = n; i < m; ++i) ox[i] = 1e6 * g.a.F;
  std::vector<double> hs(6 * m, 0.0);
  std::vector<double> es(6 * m, 0.0);
  const detail::Sources s = sources(sub);
  const detail::Observers o{ox.data(), oy.data(), oz.data(), m};
  parallel(
      m / detail::kLanes, threads, static_cast<double>(m) * static_cast<double>(sub.size()),
      [&](std::size_t b, std::size_t e) { detail::near_sums(s, k, o, hs.data(), es.data(), b, e); },
      progress ? &progress : nullptr, "main reflector");

  // 3. The main reflector's currents J·dS = 2·n × H·dS, none where the horn's disc shadows the
  //    outgoing ray P + τ·x̂ (τ > 0 where it meets the disc's plane through F2, normal the axis);
  //    and the flux of the subreflector's field into the surface, ½·Re(E × H*)·(−n)·dS.
  Currents main;
  double received = 0;
  const Vec3 a = g.a.feed_axis;
  for (std::size_t i = 0; i < n; ++i) {
    const Ray& r = rays[i];
    const CVec h{{hs[i], hs[m + i]}, {hs[2 * m + i], hs[3 * m + i]}, {hs[4 * m + i], hs[5 * m + i]}};
    const CVec e{{es[i], es[m + i]}, {es[2 * m + i], es[3 * m + i]}, {es[4 * m + i], es[5 * m + i]}};
    const double ds = r.rm * r.rm * (r.rho / r.r1) * (r.rho / r.r1) * mg.domega[i] / std::abs(dot(r.nm, r.u));
    const Complex sx = e.y * std::conj(h.z) - e.z * std::conj(h.y);
    const Complex sy = e.z * std::conj(h.x) - e.x * std::conj(h.z);
    const Complex sz = e.x * std::conj(h.y) - e.y * std::conj(h.x);
    received += -0.5 * (sx.real() * r.nm.x + sy.real() * r.nm.y + sz.real() * r.nm.z) * ds;
    bool blocked = false;
    if (feed.horn_diameter && std::abs(a.x) > 1e-12) {
      const double tau = dot(g.a.F2 - r.pm, a) / a.x;
      if (tau > 0) {
        const Vec3 q = r.pm + tau * kX - g.a.F2;
        blocked = norm(q) <= 0.5 * *feed.horn_diameter;
      }
    }
    const CVec j = cross(r.nm, h);
    const double w = blocked ? 0.0 : 2.0 * ds;
    push(main, r.pm, CVec{w * j.x, w * j.y, w * j.z});
  }
  figures.spillover_sub = 1.0 - intercepted;
  figures.spillover_main = intercepted - received;
  figures.go_gain_dBi = to_dB(4.0 * kPi / (wavelength * wavelength) * go_amplitude * go_amplitude);
  figures.sub_samples = sub.size();
  figures.main_samples = main.size();
  return main;
}

Pattern radiate(const Currents& currents, double reference_power, Polarisation co, const Request& request) {
  check_request(request);
  require(std::isfinite(reference_power) && reference_power > 0, "the reference power must be positive");
  require(currents.size() > 0, "there are no currents to radiate");
  const Radiator rad(currents, reference_power, co, request);
  Pattern out;

  // 1. The cuts, every point in one batch.
  const auto count = static_cast<std::size_t>(
      std::floor((request.theta_max - request.theta_min) / request.theta_step * (1 + 1e-12)) + 1);
  std::vector<Vec3> dirs;
  dirs.reserve(count * request.phi.size());
  for (const double phi : request.phi) {
    for (std::size_t i = 0; i < count; ++i) {
      dirs.push_back(direction(request.theta_min + static_cast<double>(i) * request.theta_step, phi));
    }
  }
  std::vector<Field> f = rad.fields(dirs);
  std::size_t best = 0;
  for (std::size_t c = 0; c < request.phi.size(); ++c) {
    Cut cut;
    cut.phi = request.phi[c];
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t at = c * count + i;
      cut.points.push_back(point_of(rad, request.theta_min + static_cast<double>(i) * request.theta_step, cut.phi, f[at]));
      if (std::norm(f[at].co) > std::norm(f[best].co)) best = at;
    }
    out.cuts.push_back(std::move(cut));
  }
  cut_figures(rad, out.cuts);

  // 2. The beam peak, from the cuts' best point.
  Figures& fig = out.figures;
  const Vec3 peak = beam_peak(rad, dirs[best], request.theta_step);
  fig.peak_gain_dBi = to_dB(rad.co_gain(peak));
  fig.peak_theta = std::acos(std::clamp(peak.x, -1.0, 1.0));
  fig.peak_phi = std::atan2(peak.z, peak.y);
  const bool circular = co == Polarisation::kRhcp || co == Polarisation::kLhcp;
  fig.squint = circular ? fig.peak_theta : kNaN;
  fig.squint_phi = circular ? fig.peak_phi : kNaN;

  // 3. The cross-polar peak within the −3 dB contour: the best of a polar grid about the peak
  //    out to 1.5 times the widest cut's half beamwidth (four steps when no cut holds it), then
  //    a compass search from it for larger cross-polar fields within the contour.
  double widest = 0;
  for (const Cut& cut : out.cuts) {
    if (std::isfinite(cut.hpbw)) widest = std::max(widest, cut.hpbw);
  }
  const double reach = widest > 0 ? 0.75 * widest : 4.0 * request.theta_step;
  constexpr int kRadii = 16;
  constexpr int kAzimuths = 48;
  const Vec3 e1 = unit(cross(peak, std::abs(peak.z) < 0.9 ? kZ : kY));
  const Vec3 e2 = cross(peak, e1);
  const auto around_peak = [&](double x, double y) {
    const double rr = std::hypot(x, y);
    return rr == 0 ? peak : std::cos(rr) * peak + (std::sin(rr) / rr) * (x * e1 + y * e2);
  };
  std::vector<std::array<double, 2>> spots{{0.0, 0.0}};
  for (int i = 1; i <= kRadii; ++i) {
    for (int j = 0; j < kAzimuths; ++j) {
      const double rr = reach * i / kRadii;
      const double az = 2.0 * kPi * j / kAzimuths;
      spots.push_back({rr * std::cos(az), rr * std::sin(az)});
    }
  }
  const double peak_gain = rad.co_gain(peak);
  std::array<double, 2> at{0.0, 0.0};
  double cross_max = 0;
  const auto consider = [&](const std::vector<std::array<double, 2>>& where) {
    std::vector<Vec3> d(where.size());
    std::transform(where.begin(), where.end(), d.begin(),
                   [&](const std::array<double, 2>& w) { return around_peak(w[0], w[1]); });
    const std::vector<Field> fc = rad.fields(d);
    bool better = false;
    for (std::size_t i = 0; i < fc.size(); ++i) {
      if (rad.gain(fc[i].co) >= 0.5 * peak_gain && rad.gain(fc[i].cross) > cross_max) {
        cross_max = rad.gain(fc[i].cross);
        at = where[i];
        better = true;
      }
    }
    return better;
  };
  consider(spots);
  for (double step = reach / kRadii; step > 1e-6 * reach;) {
    std::vector<std::array<double, 2>> next(kCompass.size());
    std::transform(kCompass.begin(), kCompass.end(), next.begin(), [&](const std::array<int, 2>& o) {
      return std::array{at[0] + o[0] * step, at[1] + o[1] * step};
    });
    if (!consider(next)) step *= 0.5;
  }
  fig.cross_peak_dB = to_dB(cross_max / peak_gain);

  // 4. The u–v grid.
  if (request.uv_points > 0) {
    const double extent = request.uv_max > 0 ? request.uv_max
                                             : std::sin(std::min(0.5 * kPi, std::max(std::abs(request.theta_min),
                                                                                      std::abs(request.theta_max))));
    std::vector<Vec3> uv;
    const int nuv = request.uv_points;
    for (int iv = 0; iv < nuv; ++iv) {
      for (int iu = 0; iu < nuv; ++iu) {
        const double uu = nuv == 1 ? 0.0 : -extent + 2.0 * extent * iu / (nuv - 1);
        const double vv = nuv == 1 ? 0.0 : -extent + 2.0 * extent * iv / (nuv - 1);
        const double w2 = 1.0 - uu * uu - vv * vv;
        uv.push_back(w2 >= 0 ? Vec3{std::sqrt(w2), uu, vv} : Vec3{0.0, uu, vv});
      }
    }
    const std::vector<Field> fu = rad.fields(uv);
    for (std::size_t i = 0; i < uv.size(); ++i) {
      if (uv[i].x == 0.0 && uv[i].y * uv[i].y + uv[i].z * uv[i].z > 1.0) {
        out.uv.push_back({kNaN, kNaN, kNaN, kNaN, kNaN, kNaN});  // outside the visible region
        continue;
      }
      out.uv.push_back(point_of(rad, std::acos(std::clamp(uv[i].x, -1.0, 1.0)), std::atan2(uv[i].z, uv[i].y), fu[i]));
    }
  }

  // 5. The power over the front half of the sphere. |rE|² of sources within a sphere of radius
  //    R_s (about their centroid; |rE|² does not depend on the phase centre) is a band-limited
  //    function on the sphere, its spherical-harmonic degree at most 2·L, L = kR_s plus a few
  //    (kR_s)^{1/3} for the evanescent tail; so its integral over each ring is a polynomial of
  //    degree 2L in cos θ, which Gauss–Legendre with L + 1 nodes on [0, 1] integrates exactly,
  //    and around a ring at θ the azimuthal orders stay below 2·(kR_s·sin θ + the tail), which
  //    the trapezoidal rule with more nodes integrates exactly.
  fig.directivity_dBi = fig.radiated_power = kNaN;
  if (request.sphere) {
    Vec3 centre;
    for (std::size_t i = 0; i < currents.size(); ++i) centre = centre + Vec3{currents.x[i], currents.y[i], currents.z[i]};
    centre = (1.0 / static_cast<double>(currents.size())) * centre;
    double radius = 0;
    for (std::size_t i = 0; i < currents.size(); ++i) {
      radius = std::max(radius, norm(Vec3{currents.x[i], currents.y[i], currents.z[i]} - centre));
    }
    const double kr = 2.0 * kPi / request.wavelength * radius;
    const double tail = 2.0 * std::cbrt(kr) + 4.0;
    const int rings = static_cast<int>(std::ceil(kr + tail)) + 1;
    std::vector<double> gx;
    std::vector<double> gw;
    gauss_legendre(rings, gx, gw);
    std::vector<Vec3> sphere;
    std::vector<double> weights;
    for (int i = 0; i < rings; ++i) {
      const double ct = 0.5 * (gx[static_cast<std::size_t>(i)] + 1.0);
      const double st = std::sqrt(std::max(0.0, 1.0 - ct * ct));
      const int around = 2 * static_cast<int>(std::ceil(kr * st + tail)) + 1;
      require(sphere.size() + static_cast<std::size_t>(around) <= kMaxDirections,
              "the sphere's integral needs more directions than a pattern holds (at most 2 million)");
      for (int j = 0; j < around; ++j) {
        const double az = 2.0 * kPi * j / around;
        sphere.push_back(Vec3{ct, st * std::cos(az), st * std::sin(az)});
        weights.push_back(0.5 * gw[static_cast<std::size_t>(i)] * 2.0 * kPi / around);
      }
    }
    const FarField fs = far_field_reporting(currents, request.wavelength, sphere, request.threads,
                                            request.progress ? &request.progress : nullptr, "sphere");
    double power = 0;
    for (std::size_t i = 0; i < sphere.size(); ++i) {
      const double e2s = fs.ex_re[i] * fs.ex_re[i] + fs.ex_im[i] * fs.ex_im[i] + fs.ey_re[i] * fs.ey_re[i] +
                         fs.ey_im[i] * fs.ey_im[i] + fs.ez_re[i] * fs.ez_re[i] + fs.ez_im[i] * fs.ez_im[i];
      power += weights[i] * 0.5 * e2s;
    }
    fig.radiated_power = power / reference_power;
    fig.directivity_dBi = to_dB(4.0 * kPi * peak_gain * reference_power / (4.0 * kPi) / power);
  }
  return out;
}

Pattern compute_pattern(const DualReflector& antenna, const Feed& feed, const Request& request) {
  check_request(request);
  Figures figures;
  const Currents main =
      main_currents(antenna, feed, request.wavelength, request.sampling, request.threads, figures, request.progress);
  Pattern p = radiate(main, 1.0, feed.polarisation, request);
  p.figures.spillover_sub = figures.spillover_sub;
  p.figures.spillover_main = figures.spillover_main;
  p.figures.go_gain_dBi = figures.go_gain_dBi;
  p.figures.gain_minus_go_dB = p.figures.peak_gain_dBi - figures.go_gain_dBi;
  p.figures.sub_samples = figures.sub_samples;
  p.figures.main_samples = figures.main_samples;
  return p;
}

}  // namespace ombrelta::pattern
