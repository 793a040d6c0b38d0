/*
 * Guards the saving and deleting of guardian rows. A post passes VorSpeichern, which may ask about
 * a second person and then copies the postal code of the chosen place into the row before the base
 * class goes on. A delete is carried out in DoBeforeDelete by SQL statements: the neighbouring row
 * is noted first, the rows are read again afterwards and the cursor is placed on that neighbour.
 */
#include "students/schuelererzadr.h"

#include <optional>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/tableobjects/katalogklassen.h"
#include "core/util/messagedialog.h"
#include "students/schueler.h"
#include "students/schuelerobjekte.h"

TSchuelerErzAdr::TSchuelerErzAdr(db::Query *query) : TSchuelerAbhaengigeDaten(query) {}

bool TSchuelerErzAdr::EinzelElternArt(const QString &erzieherArt)
{
    // Hits anywhere in the text and in any case: "Stiefmutter" counts like "Mutter", an empty kind
    // does not.
    return erzieherArt.contains(QLatin1String("mutter"), Qt::CaseInsensitive) ||
           erzieherArt.contains(QLatin1String("vater"), Qt::CaseInsensitive);
}

QString TSchuelerErzAdr::ZweitePersonFrage(const QString &erzieherArt)
{
    return QStringLiteral("Bei der Erzieherart \"%1\" sollte keine 2. Person eingetragen werden, da dies zu "
                          "Problemen z.B. bei Serienbriefen führen kann. Trotzdem speichern?")
        .arg(erzieherArt);
}

void TSchuelerErzAdr::VorSpeichern()
{
    db::Query *q = Datenquelle();
    if (q) {
        db::Field *art = q->findField(QStringLiteral("ErzieherArt"));
        const QString artName = art ? art->asString() : QString();
        // A column the query does not have counts as empty.
        const auto gefuellt = [q](const char *name) {
            db::Field *f = q->findField(QString::fromLatin1(name));
            return f && !f->asString().isEmpty();
        };
        const bool automatisch = Automatic || (Schueler() && Schueler()->Automatic);
        if (!automatisch && EinzelElternArt(artName) && (gefuellt("Name2") || gefuellt("Vorname2")) &&
            util::MessageDialog(ZweitePersonFrage(artName), util::mtConfirmation, util::mbYesNo) !=
                util::mrYes)
            silentStop();
        // The shown postal code follows the place.
        db::Field *ort = q->findField(QStringLiteral("ErzOrt_ID"));
        db::Field *plz = q->findField(QStringLiteral("ErzPLZ"));
        TBasisObjekt *orte = KatalogObjekt(QStringLiteral("OrtObjekt"));
        db::Dataset *od = orte ? orte->Datenquelle() : nullptr;
        if (ort && plz && !ort->isNull() && od && od->isActive()) {
            // The first lookup only tells whether the catalogue has the place; without it an
            // unknown place would overwrite the postal code with NULL.
            const QVariant gefunden = od->lookup(QStringLiteral("ID"), ort->value(), QStringLiteral("ID"));
            if (!gefunden.isNull()) {
                // The flag is lifted for this one write and put back as it was.
                const bool ro = plz->isReadOnly();
                plz->setReadOnly(false);
                plz->setValue(od->lookup(QStringLiteral("ID"), ort->value(), QStringLiteral("PLZ")));
                plz->setReadOnly(ro);
            }
        }
    }
    TSchuelerAbhaengigeDaten::VorSpeichern();
}

void TSchuelerErzAdr::DoBeforeDelete()
{
    TSchuelerAbhaengigeDaten::DoBeforeDelete();
    db::Query *q = Datenquelle();
    db::Connection *c = q ? q->connection() : nullptr;
    db::Field *idFeld = q ? q->findField(QStringLiteral("ID")) : nullptr;
    if (!c || !idFeld || idFeld->isNull())
        return;
    const QVariant id = idFeld->value();
    // Where to stand afterwards: the following row, else the preceding one.
    QVariant danach;
    const db::Bookmark merk = q->bookmark();
    q->disableControls();
    // With the IDs 5, 7, 9 and the cursor on 7 this gives 9, on 9 it gives 7; a single row leaves
    // danach NULL and the cursor goes to the first row.
    if (q->next() && !q->eof())
        danach = q->fieldByName(QStringLiteral("ID"))->value();
    else {
        q->gotoBookmark(merk);
        if (q->prior() && !q->bof())
            danach = q->fieldByName(QStringLiteral("ID"))->value();
    }
    q->gotoBookmark(merk);
    q->enableControls();

    {
        // Inside a caller's transaction eigene stays empty, and the commit is the caller's.
        std::optional<db::Transaction> eigene;
        if (!c->inTransaction())
            eigene.emplace(*c);
        // The chain stops at the first failure, so the commit is reached only after both deletes.
        const bool ok =
            execute(QStringLiteral("delete from Personengruppen_Personen where Person_ID=? and PersonArt=?"),
                    {id, QStringLiteral("E")}) &&
            execute(QStringLiteral("DELETE FROM %1 WHERE ID=?").arg(Tabellenname()), {id}) &&
            (!eigene || eigene->commit());
        if (!ok) {
            util::MessageDialog(LastMessage().isEmpty() ? c->lastErrorText() : LastMessage(), util::mtError,
                                util::mbOK);
            silentStop();
        }
    }
    q->disableControls();
    q->close();
    q->open();
    if (danach.isNull() || !q->locate(QStringLiteral("ID"), danach))
        q->first();
    q->enableControls();
    silentStop();
}

TESSIL_SCHUELER_OBJEKT(ErzieherAdresse, TSchuelerErzAdr);
