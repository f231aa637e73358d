#include "support/pdf_tools.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <sys/wait.h>

#include <algorithm>

ToolResult run_tool(const std::string& command) {
  ToolResult r;
  std::FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return r;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int st = pclose(p);
  // A shell ended by a signal gives 128; when popen fails, status stays -1.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128;
  return r;
}

std::string save_pdf(const std::string& dir, const std::string& name, const std::string& bytes) {
  const std::string path = dir + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return path;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return path;
}

std::vector<std::string> pdf_page_texts(const std::string& pdf) {
  const ToolResult r = run_tool("pdftotext -q -layout '" + pdf + "' -");
  std::vector<std::string> pages;
  std::string page;
  for (char c : r.out) {
    if (c == '\f') {
      pages.push_back(page);
      page.clear();
    } else {
      page += c;
    }
  }
  // Text after the last form feed is still a page, and a blank page keeps its place: "a\f\fb"
  // gives "a", "" and "b".
  if (!page.empty()) pages.push_back(page);
  return pages;
}

std::string pdf_region_text(const std::string& pdf, int page, double x, double y, double w, double h) {
  char crop[160];
  std::snprintf(crop, sizeof crop, "-f %d -l %d -x %d -y %d -W %d -H %d", page, page, static_cast<int>(x),
                static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
  return run_tool(std::string("pdftotext -q -layout ") + crop + " '" + pdf + "' -").out;
}

std::vector<std::string> pdf_page_dots(const std::string& pdf, int page) {
  // pdftoppm writes a binary PGM: "P5", width, height, maximum, one
  // whitespace, then the rows.
  const ToolResult r = run_tool("pdftoppm -q -r 72 -gray -f " + std::to_string(page) + " -l " +
                                std::to_string(page) + " '" + pdf + "'");
  std::istringstream in(r.out);
  std::string magic;
  int w = 0, h = 0, max = 0;
  if (!(in >> magic >> w >> h >> max) || magic != "P5" || w <= 0 || h <= 0) return {};
  in.get();
  std::vector<std::string> rows(static_cast<std::size_t>(h), std::string(static_cast<std::size_t>(w), '\0'));
  for (std::string& row : rows)
    if (!in.read(row.data(), w)) return {};
  return rows;
}

std::vector<std::vector<PdfWord>> pdf_words(const std::string& pdf) {
  const ToolResult r = run_tool("pdftotext -q -bbox '" + pdf + "' -");
  std::vector<std::vector<PdfWord>> pages;
  std::istringstream in(r.out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find("<page ") != std::string::npos) pages.emplace_back();
    const std::size_t w = line.find("<word ");
    if (w == std::string::npos || pages.empty()) continue;
    PdfWord word{};
    if (std::sscanf(line.c_str() + w, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &word.x0, &word.y0,
                    &word.x1, &word.y1) != 4)
      continue;
    const std::size_t open = line.find('>', w) + 1, close = line.rfind("</word>");
    // The text, its entities read back.
    const std::string raw = line.substr(open, close - open);
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '&') {
        const std::size_t semi = raw.find(';', i);
        const std::string e = raw.substr(i, semi - i + 1);
        word.text += e == "&amp;" ? "&" : e == "&lt;" ? "<" : e == "&gt;" ? ">" : e == "&quot;" ? "\"" : e == "&apos;" ? "'" : e;
        i = semi;
      } else {
        word.text += raw[i];
      }
    }
    pages.back().push_back(word);
  }
  return pages;
}

std::vector<std::string> words_of(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> w;
  std::string word;
  while (in >> word) w.push_back(word);
  return w;
}

std::vector<PdfLink> pdf_links(const std::string& pdf) {
  // qpdf's QDF form writes each page object after a "%% Page N" comment,
  // and every array element on a line of its own.
  const ToolResult r = run_tool("qpdf --qdf --object-streams=disable '" + pdf + "' -");
  std::map<std::string, int> page_of_object;                 // "12 0 R" -> page
  std::vector<std::pair<int, std::string>> annotations;      // page, annotation object
  std::map<std::string, std::vector<std::string>> dest_of;   // annotation -> its /Dest items
  std::map<std::string, std::vector<double>> rect_of;        // annotation -> its /Rect
  std::map<std::string, std::string> name_of;                // annotation -> the destination it names
  std::map<std::string, std::vector<std::string>> named;     // "(name)" -> its destination's items
  std::istringstream in(r.out);
  std::string line, object, key;
  int page = 0;
  bool next_is_page = false;
  enum { kNone, kAnnots, kDest, kRect, kNames, kNamedDest } list = kNone;
  while (std::getline(in, line)) {
    if (line.rfind("%% Page ", 0) == 0) {
      page = std::stoi(line.substr(8));
      next_is_page = true;
      continue;
    }
    const auto obj = line.find(" 0 obj");
    if (obj != std::string::npos && obj > 0 && line.find_first_not_of("0123456789") == obj) {
      object = line.substr(0, obj) + " 0 R";
      if (next_is_page) page_of_object[object] = page;
      else page = -1;
      next_is_page = false;
      continue;
    }
    const std::size_t lead = line.find_first_not_of(' ');
    const std::string item = lead == std::string::npos ? "" : line.substr(lead);
    if (list == kNames) {
      // A name tree's leaf: a key, then its destination's items.
      if (item == "]") {
        list = kNone;
      } else if (item == "[") {
        list = kNamedDest;
      } else {
        key = item;
      }
    } else if (list == kNamedDest) {
      if (item == "]") list = kNames;
      else named[key].push_back(item);
    } else if (item == "/Names [") {
      list = kNames;
    } else if (item.rfind("/Dest (", 0) == 0) {
      name_of[object] = item.substr(6);
    } else if (item == "/Annots [" && page > 0) {
      list = kAnnots;
    } else if (item == "/Dest [") {
      list = kDest;
    } else if (item == "/Rect [") {
      list = kRect;
    } else if (list != kNone && item == "]") {
      list = kNone;
    } else if (list == kAnnots) {
      annotations.push_back({page, item});
    } else if (list == kDest) {
      dest_of[object].push_back(item);
    } else if (list == kRect) {
      rect_of[object].push_back(std::atof(item.c_str()));
    }
  }
  std::vector<PdfLink> links;
  for (const auto& [on, annot] : annotations) {
    PdfLink l;
    l.on_page = on;
    l.to_page = 0;
    const std::vector<std::string>* dest = nullptr;
    if (auto d = dest_of.find(annot); d != dest_of.end()) dest = &d->second;
    if (auto n = name_of.find(annot); n != name_of.end()) {
      l.to_name = n->second.substr(1, n->second.size() - 2);
      if (auto t = named.find(n->second); t != named.end()) dest = &t->second;
    }
    if (dest && !dest->empty()) {
      l.to_page = page_of_object[(*dest)[0]];
      // [page /XYZ left top zoom]
      if (dest->size() >= 4) {
        l.to_x = std::atof((*dest)[2].c_str());
        l.to_y = std::atof((*dest)[3].c_str());
      }
    }
    auto rect = rect_of.find(annot);
    if (rect != rect_of.end() && rect->second.size() == 4)
      for (int k = 0; k < 4; ++k) l.rect[k] = rect->second[static_cast<std::size_t>(k)];
    links.push_back(l);
  }
  return links;
}

std::vector<std::string> pdf_page_labels(const std::string& pdf) {
  // Each page's entry holds its own label, as qpdf works it out from the
  // ranges: {"/P": "u:PREFIX", "/S": "/D", "/St": number}, or none.
  const ToolResult r = run_tool("qpdf --json=2 --json-key=pages '" + pdf + "'");
  std::vector<std::string> labels;
  bool any = false;
  const std::string key = "\"label\": ";
  for (std::size_t at = r.out.find(key); at != std::string::npos; at = r.out.find(key, at + 1)) {
    const std::size_t open = at + key.size();
    if (r.out.compare(open, 4, "null") == 0) {
      labels.emplace_back();
      continue;
    }
    any = true;
    const std::size_t close = r.out.find('}', open);
    const std::string body = r.out.substr(open, close - open);
    std::string label;
    const std::size_t p = body.find("\"/P\": \"");
    if (p != std::string::npos) {
      std::size_t from = p + 7;
      if (body.compare(from, 2, "u:") == 0) from += 2;
      label = body.substr(from, body.find('"', from) - from);
    }
    const std::size_t st = body.find("\"/St\": ");
    if (body.find("\"/S\": ") != std::string::npos) label += std::to_string(st == std::string::npos ? 1 : std::atoi(body.c_str() + st + 7));
    labels.push_back(label);
  }
  if (!any) labels.clear();
  return labels;
}

std::vector<std::string> pdf_outline(const std::string& pdf) {
  // qpdf gives each entry's keys in order: its page, then its kids, then
  // its title; the stack pairs each title with its own entry's page.
  const ToolResult r = run_tool("qpdf --json=2 --json-key=outlines '" + pdf + "'");
  std::vector<std::string> entries;
  std::vector<std::size_t> open;
  const std::string page_key = "\"destpageposfrom1\": ", title_key = "\"title\": \"";
  std::size_t at = 0;
  while (true) {
    const std::size_t p = r.out.find(page_key, at), t = r.out.find(title_key, at);
    if (p == std::string::npos && t == std::string::npos) break;
    // A missing key is npos, the largest value, so the other key wins.
    if (p < t) {
      open.push_back(entries.size());
      entries.push_back("@" + std::to_string(std::atoi(r.out.c_str() + p + page_key.size())));
      at = p + page_key.size();
    } else {
      const std::size_t e = r.out.find('"', t + title_key.size());
      if (open.empty()) break;
      // Kids close before their parent: pages 1 and 2, then titles "Kid" and "Top", give "Top@1",
      // "Kid@2".
      entries[open.back()].insert(0, r.out.substr(t + title_key.size(), e - t - title_key.size()));
      open.pop_back();
      at = e;
    }
  }
  return entries;
}

std::vector<PdfFontRow> pdf_fonts(const std::string& pdf) {
  const ToolResult r = run_tool("pdffonts '" + pdf + "'");
  std::vector<PdfFontRow> rows;
  std::istringstream in(r.out);
  std::string line;
  bool body = false;
  while (std::getline(in, line)) {
    if (line.starts_with("---")) {
      body = true;
      continue;
    }
    if (!body) continue;
    // name, type (one or two words), encoding, emb, sub, uni, object, generation
    const std::vector<std::string> w = words_of(line);
    if (w.size() < 8) continue;
    rows.push_back({w[0], w[w.size() - 6]});
  }
  return rows;
}

int GrayImage::dark_pixels(double x, double y, double w, double h, double dpi, double height_pt) const {
  const double k = dpi / 72;
  const int x0 = static_cast<int>(x * k), x1 = static_cast<int>((x + w) * k + 0.999);
  const int y0 = static_cast<int>((height_pt - y - h) * k), y1 = static_cast<int>((height_pt - y) * k + 0.999);
  int dark = 0;
  for (int py = std::max(y0, 0); py < std::min(y1, height); ++py) {
    for (int px = std::max(x0, 0); px < std::min(x1, width); ++px) {
      dark += pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(width) + static_cast<std::size_t>(px)] < 128;
    }
  }
  return dark;
}

GrayImage pdf_page_image(const std::string& pdf, int page, int dpi) {
  const std::string n = std::to_string(page);
  const ToolResult r =
      run_tool("pdftoppm -q -gray -r " + std::to_string(dpi) + " -f " + n + " -l " + n + " '" + pdf + "'");
  GrayImage image;
  // A binary PGM: "P5", width, height, the largest value, one blank, the
  // pixels.
  std::istringstream in(r.out);
  std::string magic;
  int max = 0;
  if (!(in >> magic >> image.width >> image.height >> max) || magic != "P5" || max != 255) return {};
  in.get();
  image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  in.read(reinterpret_cast<char*>(image.pixels.data()), static_cast<std::streamsize>(image.pixels.size()));
  if (in.gcount() != static_cast<std::streamsize>(image.pixels.size())) return {};
  return image;
}

std::string fontconfig_file(const std::string& dir, const std::vector<std::string>& font_dirs) {
  std::string conf = "<?xml version=\"1.0\"?>\n<fontconfig>\n";
  for (const std::string& d : font_dirs) conf += "  <dir>" + d + "</dir>\n";
  conf += "  <cachedir>" + dir + "/fontconfig-cache</cachedir>\n</fontconfig>\n";
  const std::string path = dir + "/fonts.conf";
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) return "";
  std::fputs(conf.c_str(), f);
  std::fclose(f);
  return path;
}
