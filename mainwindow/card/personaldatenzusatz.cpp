/*
 * Connects two buttons that live elsewhere on the student card with the current student's record:
 * one edits the house number addition through a registered dialog, the other adds an occupation to
 * the catalogue and enters it for the student. Einrichten has to run first, since it stores the
 * card that the rights check needs and finds the buttons. Zeigen then adjusts their visibility and
 * enabled state. Both actions check the student row again themselves and return true only when a
 * value was taken over.
 */
#include "mainwindow/card/personaldatenzusatz.h"

#include <QComboBox>
#include <QFormLayout>
#include <QMenu>
#include <QPushButton>

#include "core/datamodule/dm1.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/tableobjects/basisobjekt.h"
#include "core/tableobjects/katalogklassen.h"
#include "mainwindow/card/schulbesuchseite.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/startprozesse.h"
#include "students/personaldatenzusatz.h"
#include "students/schueler.h"
#include "ui/msgdialog.h"

namespace mainwindow {

namespace {

// Null stands for "no current student", and callers must test for it before they use the query.
// The order matters: DM1 is tested before its query is touched.
db::Query *pzSchuelerZeile()
{
    if (!DM1 || !DM1->qrySchueler->isActive() || DM1->qrySchueler->isEmpty() || !AktSchueler)
        return nullptr;
    return DM1->qrySchueler;
}

// A null query or an unknown field gives an empty text, so callers need no check of their own.
QString pzText(db::Query *q, const char *feld)
{
    const db::Field *f = q ? q->findField(QString::fromLatin1(feld)) : nullptr;
    return f ? f->asString() : QString();
}

} // namespace

TPersonaldatenZusatz::TPersonaldatenZusatz(QWidget *seite) : TKarteiSeitenInhalt(seite)
{
    setObjectName(QStringLiteral("pnlPersonaldatenZusatz"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The panel itself takes no room on the page, as the controls it serves sit elsewhere.
    setFixedHeight(0);
}

// Without a card no right is granted, so a call before Einrichten is refused.
bool TPersonaldatenZusatz::darf(int recht) const
{
    if (!m_kartei)
        return false;
    const TKarteiUmgebung &u = m_kartei->Umgebung();
    return u.Erlaubt(recht);
}

void TPersonaldatenZusatz::Einrichten(TSchuelerKartei &kartei)
{
    m_kartei = &kartei;
    // the controls belong to the card and to the page beside; they may have been built anew
    if (!btnAdrZusatz) {
        // Searched and connected only while the pointer is null. Connecting again on a repeated
        // call would run the handler twice for one click.
        btnAdrZusatz = kartei.findChild<QPushButton *>(QStringLiteral("btnAdrZusatz"));
        if (btnAdrZusatz)
            connect(btnAdrZusatz, &QPushButton::clicked, this, [this] { AdressZusatzBearbeiten(); });
    }
    // the "+" stands beside the occupation list of "Individualdaten I"
    if (!btnBerufHinzu) {
        btnBerufHinzu = kartei.findChild<QPushButton *>(QStringLiteral("btnBerufHinzu"));
        if (btnBerufHinzu)
            connect(btnBerufHinzu, &QPushButton::clicked, this, [this] { BerufHinzu(); });
    }
}

void TPersonaldatenZusatz::Zeigen()
{
    if (btnAdrZusatz) {
        // the dialog comes with a later module
        const bool da = StartDialogRegistriert(QString::fromLatin1(DlgWeitereAdressAngabe));
        btnAdrZusatz->setVisible(da);
        // In a form layout the row's label is a separate widget and would stay behind without its
        // field, so it follows the button. With another layout only the button changes.
        if (auto *form = qobject_cast<QFormLayout *>(btnAdrZusatz->parentWidget()->layout()))
            if (QWidget *label = form->labelForField(btnAdrZusatz))
                label->setVisible(da);
    }
    const bool schreibbar = pzSchuelerZeile() && darf(12);
    if (btnBerufHinzu)
        btnBerufHinzu->setEnabled(schreibbar && KatalogObjekt(QStringLiteral("BerufObjekt")));
}

bool TPersonaldatenZusatz::AdressZusatzBearbeiten()
{
    db::Query *q = pzSchuelerZeile();
    if (!q)
        return false;
    // The map is shared with the dialog through args, which is how the entered text gets back here
    // after the call.
    TDialogErgebnis ergebnis(new QVariantMap);
    const QVariantMap args{{QStringLiteral("Caption"), pzText(q, "NachVorname")},
                           {QStringLiteral("Text"), pzText(q, "HausNrZusatz")},
                           {QStringLiteral("Ergebnis"), QVariant::fromValue(ergebnis)}};
    // A missing "Text" key means there is nothing to take over. A key with an empty text passes,
    // so the addition can also be emptied.
    if (!StartDialogAufrufen(QString::fromLatin1(DlgWeitereAdressAngabe), args) ||
        !ergebnis->contains(QStringLiteral("Text")))
        return false;
    const personaldaten::TZusatzErgebnis r =
        personaldaten::HausNrZusatzSetzen(*q, ergebnis->value(QStringLiteral("Text")).toString(), darf(12));
    // Only an error brings up a message; other outcomes that did not save just return false.
    if (r == personaldaten::TZusatzErgebnis::Fehler)
        ui::MessageDialog(q->lastError(), ui::mtError, ui::mbOK);
    return r == personaldaten::TZusatzErgebnis::Gespeichert;
}

bool TPersonaldatenZusatz::BerufHinzu()
{
    db::Query *q = pzSchuelerZeile();
    TBasisObjekt *berufe = KatalogObjekt(QStringLiteral("BerufObjekt"));
    if (!q || !berufe || !darf(12))
        return false;
    const QString neu = berufe->NeuerTextWert();
    // An empty text ends the action before the lists or the student's record are touched.
    if (neu.isEmpty())
        return false;
    // The lists are refreshed from the catalogue's source before the field receives the new text.
    DM1->LookupListenAktualisieren(berufe->Datenquelle());
    return personaldaten::FeldInBearbeitungSetzen(*q, QStringLiteral("Beruf"), neu, true);
}

} // namespace mainwindow

TESSIL_KARTEI_SEITE("pnlIndiv2", 20, mainwindow::TPersonaldatenZusatz);
