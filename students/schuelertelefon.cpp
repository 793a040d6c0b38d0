/*
 * Keeps a student's phone rows and the Telefon and Fax fields of the student list in step.
 * VorSpeichern notes the old number of an edited row, and NachSpeichern compares that note with
 * the two fields and, after a yes, writes the new number there, so both must run around the same
 * post. Lese_Daten works the other way and fills an empty set of rows from the fields. Automatic
 * on the student object is on during either kind of writing; NachSpeichern returns early on it, so
 * filled rows raise no question.
 */
#include "students/schuelertelefon.h"

#include <QVariant>

#include "core/datamodule/dm1.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/util/messagedialog.h"
#include "core/util/textfunctions.h"
#include "signin/settings.h"
#include "students/schueler.h"

namespace {

// Automatic is switched back off even when the post is refused.
struct AutomaticScope
{
    // The earlier value is kept and restored, so a scope opened while Automatic is already on
    // leaves it on.
    explicit AutomaticScope(TGrundObjekt &o) : obj(o), before(o.Automatic) { obj.Automatic = true; }
    ~AutomaticScope() { obj.Automatic = before; }
    TGrundObjekt &obj;
    bool before;
};

QVariant telefonArtID(const QString &bezeichnung)
{
    // An invalid QVariant comes back without the data module or its query; Lese_Daten then skips
    // that number.
    if (!DM1 || !DM1->qryTelefonArt)
        return {};
    db::Query *q = DM1->qryTelefonArt;
    if (!q->isActive())
        q->open();
    return q->lookup(QStringLiteral("Bezeichnung"), bezeichnung, QStringLiteral("ID"));
}

} // namespace

TSchuelerTelefon::TSchuelerTelefon(db::Query *query) : TSchuelerAbhaengigeDaten(query)
{
    bindEvent(&db::Dataset::beforePost, &TSchuelerTelefon::VorSpeichern);
    bindEvent(&db::Dataset::afterPost, &TSchuelerTelefon::NachSpeichern);
}

void TSchuelerTelefon::VorSpeichern()
{
    TSchuelerAbhaengigeDaten::VorSpeichern();
    db::Field *f = Datenquelle()->findField(QStringLiteral("Telefonnummer"));
    // Only an edited row has an old number; an insert empties the note, so nothing remains from an
    // earlier edit.
    m_alteNummer = f && Datenquelle()->state() == db::DatasetState::Edit
                       ? DigitsOnly(f->oldValue().toString())
                       : QString();
}

void TSchuelerTelefon::NachSpeichern()
{
    TSchuelerAbhaengigeDaten::NachSpeichern();
    TSchueler *schueler = Schueler();
    if (!schueler || schueler->Automatic || !schueler->Datenquelle() || !schueler->Datenquelle()->isActive())
        return;
    db::Query *liste = schueler->Datenquelle();
    db::Field *telefon = liste->findField(QStringLiteral("Telefon"));
    db::Field *fax = liste->findField(QStringLiteral("Fax"));
    if (!telefon || !fax)
        return;
    // Comparing digits alone lets 030/12 34 match 030-1234.
    const QString tel = DigitsOnly(telefon->asString());
    const QString faxNr = DigitsOnly(fax->asString());
    if (tel != m_alteNummer && faxNr != m_alteNummer)
        return;
    if (util::MessageDialog(
            QStringLiteral("Soll die geänderte Nummer auch bei den Stammdaten aktualisiert werden?"),
            util::mtConfirmation, util::mbYesNo) != util::mrYes)
        return;
    // If both fields hold the old number, only Telefon is changed; Fax is chosen just when Telefon
    // differs from the note.
    const QVariant neu = Datenquelle()->fieldByName(QStringLiteral("Telefonnummer"))->value();
    AutomaticScope automatic(*schueler);
    if (!liste->edit())
        return;
    (tel != m_alteNummer ? fax : telefon)->setValue(neu);
    if (!liste->post())
        liste->cancel();
}

void TSchuelerTelefon::Lese_Daten(qint64 id)
{
    TSchuelerAbhaengigeDaten::Lese_Daten(id);
    TSchueler *schueler = Schueler();
    db::Query *q = Datenquelle();
    if (!TessilSettings || !TessilSettings->FTelNrErgaenzen || !schueler || !q || !q->isActive() ||
        !q->isEmpty())
        return;
    // Mere viewing of a locked student must not end in the lock message.
    if (schueler->Gesperrt())
        return;
    db::Query *liste = schueler->Datenquelle();
    if (!liste || !liste->isActive())
        return;
    const QString tel = liste->fieldByName(QStringLiteral("Telefon"))->asString().trimmed();
    const QString fax = liste->fieldByName(QStringLiteral("Fax"))->asString().trimmed();
    // The prefix beats the field: 0171 555 from Fax becomes Mobilnummer, 0211 555 from there
    // Fax-Nummer.
    const auto art = [](const QString &nr, const QString &sonst) {
        return nr.startsWith(QLatin1String("01")) ? QStringLiteral("Mobilnummer") : sonst;
    };
    const QList<std::pair<QString, QString>> zeilen{{tel, art(tel, QStringLiteral("Festnetznummer"))},
                                                    {fax, art(fax, QStringLiteral("Fax-Nummer"))}};
    // The rows copy the student's own numbers: nothing to offer back to the student (a new row
    // would otherwise match an empty fax and offer to write the phone number there).
    AutomaticScope automatic(*schueler);
    for (const auto &[nummer, bezeichnung] : zeilen) {
        if (nummer.isEmpty())
            continue;
        const QVariant artID = telefonArtID(bezeichnung);
        if (!artID.isValid() || artID.isNull())
            continue;
        if (!q->append())
            return;
        q->fieldByName(QStringLiteral("TelefonArt_ID"))->setValue(artID);
        q->fieldByName(QStringLiteral("Telefonnummer"))->setValue(nummer);
        // A refused post ends the filling, but a row stored in the first pass stays.
        if (!q->post()) {
            q->cancel();
            return;
        }
    }
}
