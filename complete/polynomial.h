// Polynomials of one variable in double, of degree up to kMaxDegree, and every real root of one
// in an interval: what the complete solver reduces each set of four prescribed values to.
//
/// Coverage: a polynomial is monotonic between consecutive roots of its derivative (Rolle), so the
/// roots of P' (found the same way, down to a linear polynomial) cut [lo, hi] into pieces each
/// holding at most one root of P, which is there exactly when P changes sign across the piece or
/// vanishes at one of its ends. No scan step exists that two close roots could hide in: two roots
/// always have a root of P' between them. A root is refined by bisection-safeguarded Newton, which
/// never leaves its piece, until a step moves it by at most 2 ulp.
///
/// Limits: a double root (a root of P' where P vanishes to rounding, 8 ulp of its largest term,
/// with P of one sign on both sides) is reported once, at the root of P'; two simple roots closer
/// than rounding lets P change sign between them are reported as that double root, or not at all
/// when rounding leaves P a little off zero at the root of P' (the caller sees the pair merge). A
/// root at an end of [lo, hi] is reported when P is exactly zero there, or when it is a simple
/// root just inside (P changes sign across the piece that ends there).
#pragma once

#include <array>

namespace ombrelta {

inline constexpr int kMaxDegree = 15;

/// c[i] is the coefficient of x^i; deg the highest index in use (coefficients above it are 0).
struct Poly {
  std::array<double, kMaxDegree + 1> c{};
  int deg = 0;
};

/// v.
Poly constant(double v);
/// a + b·x.
Poly linear(double a, double b);
/// a + b·x + c·x².
Poly quadratic(double a, double b, double c);

Poly operator+(Poly a, const Poly& b);
Poly operator-(const Poly& a, const Poly& b);
Poly operator*(double s, Poly a);
/// The product; its degree (the sum of the two) must not exceed kMaxDegree.
Poly operator*(const Poly& a, const Poly& b);

/// The same polynomial without leading coefficients that are exactly zero.
Poly trimmed(Poly p);
Poly derivative(const Poly& p);
/// P(x) by Horner's rule.
double eval(const Poly& p, double x);
/// Σ |c_i|·|x|^i: the size of P's largest terms at x, against which |P(x)| is rounding.
double term_size(const Poly& p, double x);

/// Distinct roots, ascending.
struct RootList {
  std::array<double, kMaxDegree + 1> x{};
  int n = 0;
  /// Appends v unless it equals the last root.
  void add(double v);
};

/// Every real root of P in [lo, hi], ascending (see Coverage above). A P that is zero everywhere
/// has none.
RootList roots_in(const Poly& p, double lo, double hi);

/// The same roots as roots_in, isolated by Descartes' rule of signs in the Bernstein basis
/// instead of by the derivatives, which costs some n² operations a subdivision against some n³
/// for the whole chain (a tenth of roots_in's time at degree 11).
///
/// Coverage: P on [lo, hi] is written as Σ b_i·B_i(s), B_i the Bernstein polynomials of its degree
/// on [0, 1], s = (x − lo)/(hi − lo). The roots in (0, 1) number at most the sign changes of the
/// b_i, and as many less an even number: none when there is no change, one when there is one
/// (that piece is then bracketed, b_0 and b_n being P at its ends). Pieces with more are halved
/// (de Casteljau's subdivision, which gives each half's coefficients exactly as the whole's) until
/// every piece has none or one. No root hides: the rule bounds the roots of the computed
/// coefficients, and as the B_i are positive and sum to 1 the computed polynomial differs from P
/// by less than the coefficients' rounding, some n·ε of the largest, so a root is missed only
/// where |P| stays within that without a sign change. That happens near a double root or a close
/// pair, where the coefficients shrink to their rounding as the pieces do: a piece still holding
/// two changes or more at 2⁻¹² of [lo, hi] is therefore handed to roots_in, whose coverage and
/// limits (above) then hold there. Each single root is refined as in roots_in, from where the
/// coefficients' polygon crosses zero.
RootList roots_by_signs(const Poly& p, double lo, double hi);

}  // namespace ombrelta
