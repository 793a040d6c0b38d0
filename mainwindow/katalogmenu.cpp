#include "mainwindow/katalogmenu.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <exception>

#include "core/tableobjects/basisobjekt.h"
#include "core/tableobjects/katalogklassen.h"
#include "signin/mtnuser.h"

namespace mainwindow {

TKatalogRechte KatalogRechteVon(const TMtnUser *user, bool hauptsitz)
{
    TKatalogRechte r;
    if (!user || !user->LoggedIn())
        return r;
    r.angemeldet = true;
    r.admin = user->IsAdmin();
    r.hauptsitz = hauptsitz;
    r.darf = [user](int recht) { return user->LoggedIn() && user->Darf(recht); };
    return r;
}

QStringList KatalogMenueObjekte()
{
    return {QStringLiteral("SchuleObjekt"),
            QStringLiteral("KindergartenObjekt"),
            QStringLiteral("ErzieherartObjekt"),
            QStringLiteral("FahrschuelerartObjekt"),
            QStringLiteral("FoerderschwerpunktObjekt"),
            QStringLiteral("TelefonartObjekt"),
            QStringLiteral("BerufObjekt"),
            QStringLiteral("AdressartObjekt"),
            QStringLiteral("VermerkartObjekt"),
            QStringLiteral("EinschulungsartObjekt"),
            QStringLiteral("KonfessionObjekt"),
            QStringLiteral("OrtObjekt"),
            QStringLiteral("OrtsteilObjekt"),
            QStringLiteral("HaltestelleObjekt"),
            QStringLiteral("SportbefreiungObjekt"),
            QStringLiteral("EntlassgrundObjekt"),
            QStringLiteral("TeilleistungsartObjekt"),
            QStringLiteral("SchwerpunktObjekt"),
            QStringLiteral("ZertifikatObjekt"),
            QStringLiteral("DatenschutzObjekt"),
            QStringLiteral("LernplattformObjekt"),
            QStringLiteral("KursartObjekt")};
}

void KatalogMenueFuellen(QMenu &menu)
{
    menu.clear();
    for (const QString &name : KatalogMenueObjekte()) {
        TBasisObjekt *objekt = KatalogObjekt(name);
        if (!objekt)
            continue; // the school form has no such catalogue
        QAction *a = menu.addAction(objekt->Name);
        a->setObjectName(QStringLiteral("mniKatalog_") + name);
        QObject::connect(a, &QAction::triggered, &menu, [name] {
            // Looked up again: the session may have ended since the menu was filled.
            TBasisObjekt *o = KatalogObjekt(name);
            if (!o)
                return;
            try {
                o->Bearbeiten();
            } catch (const std::exception &e) {
                qWarning("Katalog %s: %s", qPrintable(name), e.what());
            }
        });
    }
    menu.menuAction()->setVisible(!menu.isEmpty());
}

} // namespace mainwindow
