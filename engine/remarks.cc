#include "engine/remarks.h"

#include "engine/request.h"

namespace ombrelta::engine {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string remark_line(const Remark& r) {
  std::string line(kMessagePrefix);
  if (!r.where.empty()) {
    line += r.where;
    line += ": ";
  }
  line += r.word;
  line += ": ";
  line += r.text;
  line += '\n';
  return line;
}

// A number is a run of digits with its sign, its point and its exponent: "-2.84e-14" is one '#',
// and so is the 2 of F2, which every text of a kind has alike.
std::string remark_kind(const Remark& r) {
  std::string kind(r.word);
  kind += ':';
  const std::string& t = r.text;
  for (std::size_t i = 0; i < t.size();) {
    const bool sign = (t[i] == '-' || t[i] == '.') && i + 1 < t.size() && digit(t[i + 1]);
    if (!digit(t[i]) && !sign) {
      kind += t[i++];
      continue;
    }
    ++i;
    while (i < t.size()) {
      const bool exponent = (t[i] == 'e' || t[i] == 'E') && i + 1 < t.size() &&
                            (digit(t[i + 1]) || ((t[i + 1] == '-' || t[i + 1] == '+') && i + 2 < t.size() &&
                                                 digit(t[i + 2])));
      if (exponent) {
        i += 2;
      } else if (digit(t[i]) || (t[i] == '.' && i + 1 < t.size() && digit(t[i + 1]))) {
        ++i;
      } else {
        break;
      }
    }
    kind += '#';
  }
  return kind;
}

bool RemarkCounter::say(const Remark& r) {
  std::string kind = r.kind.empty() ? remark_kind(r) : r.kind;
  const auto it = index_.find(kind);
  if (it != index_.end()) {
    ++kinds_[it->second].count;
    return false;
  }
  if (kinds_.size() >= kMaxRemarkKinds) return true;
  index_.emplace(std::move(kind), kinds_.size());
  kinds_.push_back({r, 1});
  return true;
}

std::string RemarkCounter::summary() const {
  std::string s;
  for (const Kind& k : kinds_) {
    if (k.count < 2) continue;
    const std::int64_t more = k.count - 1;
    // A point with no design is no design: those are counted as points.
    const bool points = k.first.word == "no design";
    s += kMessagePrefix;
    s += k.first.word;
    s += ": the same as ";
    s += k.first.where;
    s += ", with numbers of their own, for " + std::to_string(more) +
         (points ? (more == 1 ? " more point" : " more points") : (more == 1 ? " more design" : " more designs")) +
         " (" + std::to_string(k.count) + " in all)\n";
  }
  return s;
}

}  // namespace ombrelta::engine
