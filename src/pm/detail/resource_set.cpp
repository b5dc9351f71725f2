/*
 * Reads resource scripts into one process-wide set and answers lookups by id from it. Each script
 * is first read into a set of its own and merged only when all of it was understood, so a bad
 * script changes nothing but the error text. Menus and icons are stored by id, and a later
 * registration replaces an earlier one. The parsed scripts are also kept whole, so that other
 * statements can be looked up later together with their defines.
 */
#include "pm/detail/resource_set.hpp"

#include <map>
#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>

#include "pm/detail/menu_template.hpp"
#include "pm/detail/rc_script.hpp"
#include "pm/resources.hpp"

namespace pm::detail {
namespace {

struct ResourceSet {
  std::map<ULONG, MenuTemplate> menus;
  std::map<ULONG, QString> icons;  // full file names
  // Held by pointer, so that statements and scripts handed out by find_statement stay where they
  // are when the vector grows.
  std::vector<std::unique_ptr<rc::Script>> scripts;  // oldest first
  std::string error;
};

ResourceSet& resources() {
  static ResourceSet set;
  return set;
}

QString qstring(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

bool read_script(std::string_view text, std::string_view base_dir, ResourceSet& into) {
  rc::ParseResult parsed = rc::parse(text);
  if (!parsed.ok()) {
    into.error = parsed.error;
    return false;
  }
  // A copy is stored, because the loop below still walks the parsed script and evaluates ids
  // against its defines.
  into.scripts.push_back(std::make_unique<rc::Script>(parsed.script));
  const QDir base(qstring(base_dir));
  for (const rc::Statement& st : parsed.script.statements) {
    const std::string keyword = st.keyword();
    if (keyword == "MENU") {
      MenuTemplate menu;
      if (!read_menu(st, parsed.script, menu, into.error)) return false;
      into.menus[menu.id] = std::move(menu);
    } else if (keyword == "ICON" || keyword == "POINTER") {
      // ICON 5 "app.ico" gives one field of two tokens and is accepted; ICON 5, "app.ico" gives
      // two fields and is refused. Icons and pointers share one table, so the later of two with
      // the same id wins.
      const auto f = rc::fields(st, 1);
      // ICON id file: no commas, so the id and the name are one field.
      if (f.size() != 1 || f[0].size() != 2) {
        into.error = "line " + std::to_string(st.line) + ": ICON needs an id and a file";
        return false;
      }
      long id = 0;
      if (!rc::evaluate({f[0][0]}, parsed.script, id, into.error)) return false;
      // A relative name is joined to the base directory, an absolute one stays as it is. Whether
      // the file exists is not checked here.
      into.icons[static_cast<ULONG>(id)] = base.filePath(qstring(f[0][1].text));
    }
    // Other statements (dialog templates, help tables, string tables) are
    // read by the parts of the layer that use them.
  }
  return true;
}

}  // namespace

// The pointer leads into the shared set. Registering the same id again overwrites the menu in
// place, so a kept pointer then shows the new one.
const MenuTemplate* find_menu(ULONG id) {
  auto it = resources().menus.find(id);
  return it == resources().menus.end() ? nullptr : &it->second;
}

// The image is loaded from disk at each call. An unknown id and a file that cannot be loaded both
// give a null icon.
QIcon find_icon(ULONG id) {
  auto it = resources().icons.find(id);
  if (it == resources().icons.end()) return QIcon();
  const QPixmap pixmap(it->second);
  return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

// Scripts are searched from the newest back, the statements inside one in file order. The keyword
// must be given in upper case, since it is compared with the upper-cased first word.
const rc::Statement* find_statement(const std::string& keyword, ULONG id, const rc::Script** script) {
  const auto& scripts = resources().scripts;
  for (auto it = scripts.rbegin(); it != scripts.rend(); ++it) {
    for (const rc::Statement& st : (*it)->statements) {
      long value = 0;
      // Local on purpose: a statement whose second token has no value is passed over and leaves
      // the recorded error as it was.
      std::string error;
      if (st.keyword() == keyword && st.head.size() > 1 && rc::evaluate({st.head[1]}, **it, value, error) &&
          static_cast<ULONG>(value) == id) {
        if (script) *script = it->get();
        return &st;
      }
    }
  }
  return nullptr;
}

}  // namespace pm::detail

using namespace pm::detail;

bool pm::register_resources(std::string_view script, std::string_view base_dir) {
  ResourceSet incoming;
  if (!read_script(script, base_dir, incoming)) {
    resources().error = incoming.error;
    return false;
  }
  ResourceSet& set = resources();
  for (auto& [id, menu] : incoming.menus) set.menus[id] = std::move(menu);
  for (auto& [id, file] : incoming.icons) set.icons[id] = file;
  for (auto& read : incoming.scripts) set.scripts.push_back(std::move(read));
  set.error.clear();
  return true;
}

bool pm::register_resource_file(std::string_view path) {
  QFile file(qstring(path));
  if (!file.open(QIODevice::ReadOnly)) {
    resources().error = "cannot read " + std::string(path);
    return false;
  }
  const QByteArray text = file.readAll();
  // Icon names are taken relative to the script's own directory: "res/app.rc" gives "res", and a
  // bare "app.rc" gives ".".
  const QString dir = QFileInfo(file.fileName()).path();
  // Needs a name of its own, because the view passed below only points at these bytes and they
  // must last through the call.
  const QByteArray dir_utf8 = dir.toUtf8();
  return register_resources(std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                            std::string_view(dir_utf8.constData(), static_cast<std::size_t>(dir_utf8.size())));
}

// Describes the latest registration only: a success clears it.
std::string pm::resource_error() { return resources().error; }
