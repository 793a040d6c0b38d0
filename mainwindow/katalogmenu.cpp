/*
 * Derives the catalogue rights from the signed-in user and builds the catalogue menu from a fixed
 * list of global object names. Filling skips names for which the session has no object; an entry
 * keeps only the name, and the object is looked up again when the entry is triggered. The school
 * object alone gets two entries, which differ in the NichtKelv flag set before its editor opens.
 */
#include "mainwindow/katalogmenu.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <exception>
#include <optional>

#include "core/tableobjects/basisobjekt.h"
#include "core/tableobjects/katalogklassen.h"
#include "masterdata/schule.h"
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
    // Asks the user object on each call, so a later sign-out turns every answer to false, while
    // admin above is a copy taken now. The bare pointer is captured: the user must outlive the
    // returned rights.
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

bool KatalogBearbeiten(const QString &name, std::optional<bool> nichtKelv)
{
    // Looked up again: the session may have ended since the menu was filled.
    TBasisObjekt *o = KatalogObjekt(name);
    if (!o)
        return false;
    // Without a value the school object keeps the view it had last.
    if (auto *schulen = dynamic_cast<TSchule *>(o); schulen && nichtKelv)
        schulen->NichtKelv = *nichtKelv;
    // An exception must not travel on into Qt's signal delivery, so it ends here in the log. The
    // result stays true because it only tells that the object exists.
    try {
        o->Bearbeiten();
    } catch (const std::exception &e) {
        qWarning("Katalog %s: %s", qPrintable(name), e.what());
    }
    return true;
}

void KatalogMenueFuellen(QMenu &menu)
{
    // Deletes the actions the menu owns together with their connections, so filling it again
    // doubles nothing.
    menu.clear();
    // One entry: its caption, the object's global name and the view of the school catalogue.
    const auto eintrag = [&menu](const QString &caption, const QString &name, const QString &aktion,
                                 std::optional<bool> nichtKelv) {
        QAction *a = menu.addAction(caption);
        a->setObjectName(QStringLiteral("mniKatalog_") + aktion);
        QObject::connect(a, &QAction::triggered, &menu,
                         [name, nichtKelv] { KatalogBearbeiten(name, nichtKelv); });
    };
    for (const QString &name : KatalogMenueObjekte()) {
        TBasisObjekt *objekt = KatalogObjekt(name);
        if (!objekt)
            continue; // the school form has no such catalogue
        if (dynamic_cast<TSchule *>(objekt)) {
            eintrag(QStringLiteral("Schulen in Kelv"), name, QStringLiteral("SchulenKelv"), false);
            eintrag(QStringLiteral("Andere Schulen und Schulnummern"), name, QStringLiteral("AndereSchulen"),
                    true);
            continue;
        }
        eintrag(objekt->Name, name, name, std::nullopt);
    }
    menu.menuAction()->setVisible(!menu.isEmpty());
}

} // namespace mainwindow
