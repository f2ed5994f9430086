#include "core/images.h"

#include "core/layeredicon.h"

#include <QHash>
#include <QTreeWidgetItem>

namespace SharedImages {

namespace {

// How a picture is composed from its glyphs.
enum class Compose {
    Plain,    // the glyph alone
    InFolder, // a folder with the glyph in front of it
    Badge,    // the glyph with a small state mark at its lower right
};

struct Picture {
    int index;
    const char* glyph;
    Compose compose = Compose::Plain;
    const char* badge = nullptr;
};

// The pictures of the image indexes: the node kinds (which double as image indexes) and the list
// pictures the windows use. Valid and invalid objects share a glyph; the invalid one is marked.
constexpr Picture kPictures[] = {
    {0, "database-off"},
    {1, "database", Compose::Badge, "connect"},
    {2, "user"},
    {3, "user", Compose::InFolder},
    {4, "table", Compose::InFolder},
    {5, "table"},
    {6, "yes"},
    {7, "no"},
    {8, "tablespace"},
    {9, "column"},
    {10, "view", Compose::InFolder},
    {11, "view"},
    {12, "function", Compose::InFolder},
    {13, "function"},
    {15, "export"},
    {16, "import"},
    {17, "privilege"},
    {20, "sessions"},
    {21, "profile"},
    {22, "plan"},
    {23, "index", Compose::InFolder},
    {24, "index"},
    {25, "datafile"},
    {30, "database", Compose::Badge, "remove"},
    {31, "database", Compose::Badge, "disconnect"},
    {32, "find"},
    {33, "treepane"},
    {34, "refresh"},
    {35, "editor"},
    {36, "monitor"},
    {37, "settings"},
    {38, "help"},
    {43, "history"},
    {44, "utilities"},
    {49, "role"},
    {50, "user"},
    {51, "logminer"},
    {52, "archivelog"},
    {53, "view", Compose::Badge, "no"},
    {55, "redolog"},
    {57, "procedure", Compose::InFolder},
    {58, "procedure"},
    {60, "procedure", Compose::Badge, "no"},
    {63, "function", Compose::Badge, "no"},
    {64, "package", Compose::InFolder},
    {65, "package"},
    {66, "package", Compose::Badge, "no"},
    {68, "trigger"},
    {69, "trigger", Compose::Badge, "no"},
    {70, "trigger", Compose::InFolder},
    {72, "security"},
    {73, "storage"},
    {74, "tablespace"},
    {75, "datafile"},
    {79, "controlfile", Compose::InFolder},
    {80, "controlfile"},
    {81, "redogroup"},
    {88, "info"},
    {90, "drop"},
    {91, "duplicate"},
    {92, "gauge"},
    {93, "ddl"},
    {94, "monitor"},
};

struct ActionPicture {
    Action action;
    const char* glyph;
    const char* badge = nullptr;
};

constexpr ActionPicture kActions[] = {
    {Action::Open, "open"},
    {Action::Save, "save"},
    {Action::Find, "find"},
    {Action::Replace, "replace"},
    {Action::GoToLine, "goto"},
    {Action::Plan, "plan"},
    {Action::History, "history"},
    {Action::PrintGrid, "print"},
    {Action::Commit, "database", "yes"},
    {Action::Rollback, "database", "undo"},
    {Action::Run, "run"},
    {Action::RunStatement, "runstatement"},
    {Action::DefaultText, "home"},
    {Action::SaveInHistory, "history", "add"},
    {Action::Cancel, "stop"},
    {Action::Exit, "exit"},
    {Action::About, "info"},
    {Action::Help, "help"},
    {Action::Settings, "settings"},
    {Action::NewEditor, "editor"},
    {Action::AddDatabase, "database", "add"},
    {Action::RemoveDatabase, "database", "remove"},
    {Action::Connect, "database", "connect"},
    {Action::Disconnect, "database", "disconnect"},
    {Action::Refresh, "refresh"},
    {Action::FindInTree, "find"},
    {Action::TreePane, "treepane"},
    {Action::Export, "export"},
};

const QRectF kFull(0, 0, 16, 16);
const QRectF kInFolder(6, 6, 10, 10);
const QRectF kBadge(8, 8, 8, 8);

QString glyphPath(const char* name) {
    return QStringLiteral(":/icons/") + QLatin1String(name) + QStringLiteral(".svg");
}

QList<IconLayer> layersOf(const char* glyph, Compose compose, const char* badge) {
    switch (compose) {
    case Compose::InFolder:
        return {{glyphPath("folder"), kFull}, {glyphPath(glyph), kInFolder}};
    case Compose::Badge:
        return {{glyphPath(glyph), kFull}, {glyphPath(badge), kBadge}};
    case Compose::Plain:
        break;
    }
    return {{glyphPath(glyph), kFull}};
}

const Picture* pictureOf(int index) {
    for (const Picture& p : kPictures)
        if (p.index == index) return &p;
    return nullptr;
}

} // namespace

bool hasPicture(int index) {
    return pictureOf(index) != nullptr;
}

QIcon icon(int index) {
    static QHash<int, QIcon> made;
    auto it = made.constFind(index);
    if (it != made.constEnd()) return *it;
    const Picture* p = pictureOf(index);
    if (!p) return QIcon();
    const QIcon result = LayeredIcon(layersOf(p->glyph, p->compose, p->badge));
    made.insert(index, result);
    return result;
}

QIcon action(Action which) {
    for (const ActionPicture& a : kActions)
        if (a.action == which)
            return LayeredIcon(layersOf(a.glyph, a.badge ? Compose::Badge : Compose::Plain, a.badge));
    return QIcon();
}

QIcon create(int kind) {
    const Picture* p = pictureOf(kind);
    if (!p) return QIcon();
    // A folder kind stands for "a new object of this folder": the object's own glyph, marked.
    return LayeredIcon(layersOf(p->glyph, Compose::Badge, "add"));
}

QIcon appIcon() {
    static const QIcon made = LayeredIcon({{QStringLiteral(":/icons/orvistor.svg"), kFull}});
    return made;
}

} // namespace SharedImages

void SetItemImage(QTreeWidgetItem* item, int index, int column) {
    if (!item) return;
    item->setData(column, SharedImages::ImageIndexRole, index);
    item->setIcon(column, SharedImages::icon(index));
}

int ItemImage(const QTreeWidgetItem* item, int column) {
    if (!item) return -1;
    QVariant v = item->data(column, SharedImages::ImageIndexRole);
    return v.isValid() ? v.toInt() : -1;
}
