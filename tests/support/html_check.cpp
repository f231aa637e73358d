#include "support/html_check.h"

#include <map>
#include <set>
#include <utility>

#include "platform/utf8.h"

namespace {

struct Token {
  enum Kind { kText, kStart, kEnd, kDoctype } kind;
  std::string name;
  std::vector<std::pair<std::string, std::string>> attrs;
  std::string_view text;  // the raw text of a text token
  std::size_t at = 0;
};

// The elements the device writes, with the attributes each may carry.
const std::map<std::string, std::set<std::string>>& allowed() {
  static const std::map<std::string, std::set<std::string>> kAllowed = {
      {"html", {"lang"}},   {"head", {}},          {"meta", {"charset", "name", "content"}},
      {"title", {}},        {"style", {}},         {"body", {}},
      {"div", {"class", "id", "style"}},           {"main", {}},
      {"nav", {"aria-label"}},                      {"h2", {}},
      {"ol", {}},           {"li", {}},            {"p", {}},
      {"a", {"href"}},      {"pre", {}},           {"span", {"class", "id"}},
      {"b", {}},            {"u", {"class"}},      {"i", {"class"}},
  };
  return kAllowed;
}

bool is_name_char(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

// Splits the document into tokens; faults of syntax go to faults.
std::vector<Token> tokenize(std::string_view html, std::vector<std::string>& faults) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  auto fault = [&](std::size_t at, const std::string& what) {
    faults.push_back("at byte " + std::to_string(at) + ": " + what);
  };
  while (i < html.size()) {
    if (html[i] != '<') {
      const std::size_t end = html.find('<', i);
      const std::size_t stop = end == std::string_view::npos ? html.size() : end;
      tokens.push_back({Token::kText, "", {}, html.substr(i, stop - i), i});
      i = stop;
      continue;
    }
    const std::size_t at = i;
    if (html.compare(i, 15, "<!DOCTYPE html>") == 0) {
      tokens.push_back({Token::kDoctype, "", {}, {}, at});
      i += 15;
      continue;
    }
    const bool end_tag = i + 1 < html.size() && html[i + 1] == '/';
    i += end_tag ? 2 : 1;
    const std::size_t name_from = i;
    while (i < html.size() && is_name_char(html[i])) ++i;
    Token t{end_tag ? Token::kEnd : Token::kStart, std::string(html.substr(name_from, i - name_from)), {}, {}, at};
    if (t.name.empty()) {
      fault(at, "a '<' that begins no tag");
      continue;
    }
    // Attributes: a blank, a name, '=' and a value in double quotes.
    while (!end_tag && i < html.size() && html[i] == ' ') {
      ++i;
      const std::size_t an = i;
      while (i < html.size() && is_name_char(html[i])) ++i;
      std::string aname(html.substr(an, i - an));
      if (aname.empty() || i + 1 >= html.size() || html[i] != '=' || html[i + 1] != '"') {
        fault(at, "a malformed attribute in <" + t.name + ">");
        break;
      }
      i += 2;
      const std::size_t av = i;
      while (i < html.size() && html[i] != '"' && html[i] != '<' && html[i] != '>') ++i;
      if (i >= html.size() || html[i] != '"') {
        fault(at, "an attribute value that does not end in <" + t.name + ">");
        break;
      }
      t.attrs.emplace_back(std::move(aname), std::string(html.substr(av, i - av)));
      ++i;
    }
    if (i >= html.size() || html[i] != '>') {
      fault(at, "a tag that does not end: <" + t.name);
      i = html.find('>', i);
      if (i == std::string_view::npos) break;
    }
    ++i;
    tokens.push_back(std::move(t));
    // The style sheet and the title are text up to their end tag.
    const std::string& n = tokens.back().name;
    if (!end_tag && (n == "style" || n == "title")) {
      const std::string close = "</" + n + ">";
      const std::size_t end = html.find(close, i);
      if (end == std::string_view::npos) {
        fault(at, "<" + n + "> never ends");
        break;
      }
      tokens.push_back({Token::kText, n, {}, html.substr(i, end - i), i});
      i = end;
    }
  }
  return tokens;
}

// Faults of a text: references, controls, UTF-8.
void check_text(std::string_view text, std::size_t at, bool raw, std::vector<std::string>& faults) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const int n = static_cast<int>(text.size());
  for (int i = 0; i < n;) {
    const unsigned char b = p[i];
    if (b == '&' && !raw) {
      bool known = false;
      for (const char* ref : {"&amp;", "&lt;", "&gt;", "&quot;"})
        if (text.compare(static_cast<std::size_t>(i), std::string_view(ref).size(), ref) == 0) known = true;
      if (!known) faults.push_back("at byte " + std::to_string(at + i) + ": an '&' that is no reference");
    }
    if (b == '>' && !raw) faults.push_back("at byte " + std::to_string(at + i) + ": a raw '>' in text");
    if ((b < 0x20 && b != '\n') || b == 0x7F)
      faults.push_back("at byte " + std::to_string(at + i) + ": control byte " + std::to_string(b));
    if (b < 0x80) {
      ++i;
      continue;
    }
    const Utf8Sequence s = decode_utf8(p + i, n - i);
    if (s.form != Utf8Form::kValid) {
      faults.push_back("at byte " + std::to_string(at + i) + ": invalid UTF-8");
    } else if ((s.code >= 0x80 && s.code <= 0x9F) || (s.code >= 0xFDD0 && s.code <= 0xFDEF) ||
               (s.code & 0xFFFE) == 0xFFFE) {
      faults.push_back("at byte " + std::to_string(at + i) + ": a character HTML does not admit");
    }
    i += s.length;
  }
}

std::string attr(const Token& t, const std::string& name) {
  for (const auto& [k, v] : t.attrs)
    if (k == name) return v;
  return "";
}

std::string decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      bool done = false;
      for (const auto& [ref, c] : {std::pair<std::string_view, char>{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'},
                                   {"&quot;", '"'}}) {
        if (text.compare(i, ref.size(), ref) == 0) {
          out += c;
          i += ref.size() - 1;
          done = true;
          break;
        }
      }
      if (done) continue;
    }
    out += text[i];
  }
  return out;
}

}  // namespace

std::vector<std::string> html_faults(std::string_view html) {
  std::vector<std::string> faults;
  if (html.substr(0, 22) != "<!DOCTYPE html>\n<html ") faults.push_back("the document does not begin as HTML5");
  if (html.size() < 8 || html.substr(html.size() - 8) != "</html>\n") faults.push_back("the document does not end");
  const std::vector<Token> tokens = tokenize(html, faults);
  std::vector<std::string> open;
  std::set<std::string> ids;
  std::vector<std::pair<std::string, std::size_t>> links;
  for (const Token& t : tokens) {
    switch (t.kind) {
      case Token::kDoctype:
        if (t.at != 0) faults.push_back("a DOCTYPE inside the document");
        break;
      case Token::kText:
        if (t.name == "style") {
          for (const char* fetch : {"url(", "@import", "</"})
            if (t.text.find(fetch) != std::string_view::npos)
              faults.push_back(std::string("the style sheet holds ") + fetch);
          check_text(t.text, t.at, true, faults);
        } else {
          check_text(t.text, t.at, false, faults);
          if (t.name == "title" && t.text.find('<') != std::string_view::npos)
            faults.push_back("a '<' in the title");
        }
        break;
      case Token::kStart: {
        const auto it = allowed().find(t.name);
        if (it == allowed().end()) {
          faults.push_back("at byte " + std::to_string(t.at) + ": an element the device never writes: <" + t.name + ">");
          break;
        }
        for (const auto& [k, v] : t.attrs) {
          if (!it->second.count(k))
            faults.push_back("at byte " + std::to_string(t.at) + ": attribute " + k + " on <" + t.name + ">");
          check_text(v, t.at, false, faults);
          if (k == "id" && !ids.insert(v).second) faults.push_back("id " + v + " given twice");
          if (k == "href") {
            if (v.empty() || v[0] != '#')
              faults.push_back("at byte " + std::to_string(t.at) + ": a link out of the document: " + v);
            else
              links.emplace_back(v.substr(1), t.at);
          }
          if (k == "style" && v.compare(0, 6, "--fit:") != 0)
            faults.push_back("at byte " + std::to_string(t.at) + ": a style attribute " + v);
        }
        if (t.name != "meta") open.push_back(t.name);
        break;
      }
      case Token::kEnd:
        if (open.empty() || open.back() != t.name) {
          faults.push_back("at byte " + std::to_string(t.at) + ": </" + t.name + "> closes " +
                           (open.empty() ? std::string("nothing") : "<" + open.back() + ">"));
        } else {
          open.pop_back();
        }
        break;
    }
  }
  if (!open.empty()) faults.push_back("<" + open.back() + "> is never closed");
  for (const auto& [target, at] : links)
    if (!ids.count(target)) faults.push_back("at byte " + std::to_string(at) + ": no target for #" + target);
  return faults;
}

std::vector<std::string> html_page_texts(std::string_view html) {
  std::vector<std::string> faults;
  const std::vector<Token> tokens = tokenize(html, faults);
  std::vector<std::string> pages;
  int depth = -1;  // the element depth inside the open page, -1 outside pages
  for (const Token& t : tokens) {
    if (t.kind == Token::kStart && t.name == "div") {
      const std::string cls = attr(t, "class");
      if (depth < 0 && (cls == "page" || cls.compare(0, 5, "page ") == 0)) {
        pages.emplace_back();
        depth = 0;
        continue;
      }
    }
    if (depth < 0) continue;
    if (t.kind == Token::kStart && t.name != "meta") ++depth;
    if (t.kind == Token::kEnd && depth-- == 0) depth = -1;
    if (t.kind == Token::kText) pages.back() += decoded(t.text);
  }
  return pages;
}

std::vector<std::string> html_ids(std::string_view html) {
  std::vector<std::string> faults;
  std::vector<std::string> ids;
  for (const Token& t : tokenize(html, faults))
    if (t.kind == Token::kStart)
      if (std::string id = attr(t, "id"); !id.empty()) ids.push_back(std::move(id));
  return ids;
}
