#include "students/schuelerobjekte.h"

#include <QStringList>

#include "students/schueler.h"

namespace {

QHash<QString, TSchuelerObjektArt> &arten()
{
    static QHash<QString, TSchuelerObjektArt> a;
    return a;
}

TSchuelerObjektGraph &graph()
{
    static TSchuelerObjektGraph g;
    return g;
}

} // namespace

bool SchuelerObjektRegistrieren(const QString &art, TSchuelerObjektArt eintrag)
{
    arten().insert(art, std::move(eintrag));
    return true;
}

const TSchuelerObjektArt *SchuelerObjektArt(const QString &art)
{
    auto it = arten().constFind(art);
    return it == arten().cend() ? nullptr : &it.value();
}

const TSchuelerObjektGraph &SchuelerObjekte()
{
    return graph();
}
