// The student's photo: loading a picture file, shrinking stored photos, showing it in the main
// window and in the separate viewer, removing it. Writing a photo needs right 12.

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <memory>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/util/base64converter.h"
#include "core/util/messagedialog.h"
#include "signin/settings.h"
#include "students/schueler.h"
#include "students/schuelerhost.h"
#include "ui/graphictools.h"
#include "ui/viewerform.h"

namespace {

// The texts that follow this prefix come from the database: fotoSchreiben appends the query's last
// error, FotoLoeschen the connection's.
const QString kFotoFehler = QStringLiteral("Fehler beim Speichern des Fotos: ");
const QString kFotoKeinRecht = QStringLiteral("Sie haben nicht das Recht, Fotos von Schülern zu ändern.");

// Right 12 of the signed-in user; without a sign-in nobody holds it.
bool fotoRechtVorhanden()
{
    // A missing data module or an unset hook counts as no right, so both are tested before the
    // hook is called.
    return DM1 && DM1->hooks.hatRecht && DM1->hooks.hatRecht(12);
}

// Limit handed to ShrinkImageStream. A setting of 300 gives 300; 0, a negative number or missing
// settings give 160.
int fotoMaxPixel()
{
    const int n = TessilSettings ? TessilSettings->FMaxPixelFoto : 0;
    return n > 0 ? n : 160;
}

// The program's converter (or one of our own where the program made none), reset on leaving.
class FotoKonverter
{
public:
    // The shared converter has one pair of streams for the whole program, and objects of this
    // class do overlap: FotoZeigen still holds one when FotoSeparatZeigen makes its own, which
    // resets the streams. Results must therefore be copied out, as kodieren and dekodieren do,
    // before another object is made.
    FotoKonverter() : m_c(TBase64Converter::shared())
    {
        if (!m_c) {
            m_eigen = std::make_unique<TBase64Converter>();
            m_c = m_eigen.get();
        }
        m_c->Reset();
    }
    ~FotoKonverter() { m_c->Reset(); }
    // Picture bytes to text lines, each ended by a line break.
    bool kodieren(const QByteArray &bytes, QString &text)
    {
        m_c->Reset();
        m_c->SourceStream().write(bytes);
        if (!m_c->Encode())
            return false;
        text.clear();
        // Trimming drops the carriage return left by splitting at the line feed, so the ending is
        // not doubled: "AB\r\nCD" becomes "AB\r\nCD\r\n". A trailing line feed in the converter's
        // output adds one more empty line.
        for (const QByteArray &zeile : m_c->DestinationStream().data().split('\n'))
            text += QString::fromLatin1(zeile.trimmed()) + QStringLiteral("\r\n");
        return true;
    }
    bool dekodieren(const QString &text, QByteArray &bytes)
    {
        m_c->Reset();
        m_c->SourceStream().write(text.toLatin1());
        if (!m_c->Decode())
            return false;
        bytes = m_c->DestinationStream().data();
        return true;
    }

private:
    TBase64Converter *m_c;
    std::unique_ptr<TBase64Converter> m_eigen;
};

// Points the photo query at one student and leaves it open. Callers test isActive() and isEmpty()
// before they read from it, and FotoSeparatZeigen compares the ID parameter set here to decide
// whether it can reuse the open query.
void fotoAbfrageOeffnen(db::Query *q, qint64 id)
{
    q->close();
    q->setKeyFields(QStringLiteral("Schueler_ID"));
    q->setParam(QStringLiteral("ID"), id);
    q->open();
}

// Writes the text into the open photo query (its row, or a new one); the message when it fails.
bool fotoSchreiben(db::Query *q, qint64 id, const QString &text)
{
    // Each step runs only if the one before succeeded, so a refused append, edit or field value
    // never reaches post(). The student's key is set for a new row only; an existing row keeps its
    // own.
    const bool ok = [&] {
        if (q->isEmpty()) {
            if (!q->append())
                return false;
            q->fieldByName(QStringLiteral("Schueler_ID"))->setValue(id);
        } else if (!q->edit()) {
            return false;
        }
        return q->fieldByName(QStringLiteral("FotoBase64"))->setValue(text) && q->post();
    }();
    if (!ok) {
        // The error text is fetched before cancel(), which could otherwise replace it.
        const QString fehler = q->lastError();
        q->cancel();
        util::MessageDialog(kFotoFehler + fehler, util::mtError, util::mbOK);
    }
    return ok;
}

} // namespace

// Right and lock are checked before the file is touched, and the picture is shrunk and encoded
// completely before the transaction starts. An unreadable, empty or undecodable file thus ends
// with false, without a message and with nothing written.
bool TSchueler::FotoLaden(const QString &dateiname)
{
    db::Query *q = Datenquelle();
    if (!q || !q->isActive() || q->isEmpty())
        return false;
    if (!fotoRechtVorhanden()) {
        setLastMessage(kFotoKeinRecht);
        util::MessageDialog(kFotoKeinRecht, util::mtError, util::mbOK);
        return false;
    }
    if (Gesperrt()) {
        util::MessageDialog(QStringLiteral("Die Bearbeitung dieses Schülers ist nicht möglich"),
                            util::mtError, util::mbOK);
        return false;
    }
    QFile datei(dateiname);
    if (!datei.open(QIODevice::ReadOnly))
        return false;
    QByteArray bild = datei.readAll();
    if (bild.isEmpty())
        return false;
    QString text;
    FotoKonverter konverter;
    if (!ui::ShrinkImageStream(bild, fotoMaxPixel()) || !konverter.kodieren(bild, text))
        return false;
    const qint64 id = q->fieldByName(QStringLiteral("ID"))->asLargeInt();
    // Photo row and flag in one transaction: a flag that cannot be posted takes the photo back.
    bool gespeichert = false;
    {
        std::unique_ptr<db::Transaction> tx;
        // If the caller already has a transaction open, tx stays empty and the commit is left to
        // that caller.
        if (q->connection() && !q->connection()->inTransaction())
            tx = std::make_unique<db::Transaction>(*q->connection());
        db::Query *foto = QryFoto();
        fotoAbfrageOeffnen(foto, id);
        gespeichert = fotoSchreiben(foto, id, text);
        foto->close();
        if (gespeichert &&
            q->fieldByName(QStringLiteral("FotoVorhanden"))->asString() != QLatin1String("+")) {
            // A row the user is already editing is not put into edit again, and its pending
            // changes are posted together with the flag. When the flag is already "+", the student
            // row is not posted here and a pending edit stays open.
            const bool offen = q->state() != db::DatasetState::Browse;
            gespeichert = (offen || q->edit()) &&
                          q->fieldByName(QStringLiteral("FotoVorhanden"))->setValue(QStringLiteral("+")) &&
                          q->post();
            // The refused post has reported itself.
            if (!gespeichert && q->state() != db::DatasetState::Browse)
                q->cancel();
        }
        if (gespeichert && tx)
            gespeichert = tx->commit();
    }
    // The block above has ended, so the transaction is finished before FotoZeigen reads the photo
    // again.
    if (!gespeichert)
        return false;
    FotoZeigen();
    return true;
}

// Works by ID on the stored photo, independent of the current student row. A missing right is only
// left as the last message, without a dialog; a failed write does show one through fotoSchreiben.
bool TSchueler::FotoSkalieren(qint64 schuelerID)
{
    if (!fotoRechtVorhanden()) {
        setLastMessage(kFotoKeinRecht);
        return false;
    }
    db::Query *foto = QryFoto();
    fotoAbfrageOeffnen(foto, schuelerID);
    FotoKonverter konverter;
    const bool ok = [&] {
        // A student without a photo row ends here, so fotoSchreiben only edits an existing row and
        // FotoVorhanden needs no change.
        if (!foto->isActive() || foto->isEmpty())
            return false;
        QByteArray bild;
        QString text;
        if (!konverter.dekodieren(foto->fieldByName(QStringLiteral("FotoBase64"))->asString(), bild) ||
            !ui::ShrinkImageStream(bild, fotoMaxPixel()) || !konverter.kodieren(bild, text))
            return false;
        return fotoSchreiben(foto, schuelerID, text);
    }();
    foto->close();
    return ok;
}

bool TSchueler::FotoLoeschen()
{
    db::Query *q = Datenquelle();
    if (!q || !q->isActive() || q->isEmpty())
        return false;
    if (!fotoRechtVorhanden()) {
        setLastMessage(kFotoKeinRecht);
        util::MessageDialog(kFotoKeinRecht, util::mtError, util::mbOK);
        return false;
    }
    const qint64 id = q->fieldByName(QStringLiteral("ID"))->asLargeInt();
    // a pending edit goes first: the photo row and the flag then change together or not at all
    if (q->state() != db::DatasetState::Browse && !q->post())
        return false;
    db::Connection *conn = q->connection();
    if (!conn)
        return false;
    {
        db::Transaction t(*conn);
        if (!conn->execute(QStringLiteral("DELETE FROM SchuelerFotos WHERE Schueler_ID=?"), {id}) ||
            !conn->execute(QStringLiteral("UPDATE Schueler SET FotoVorhanden='-' WHERE ID=?"), {id}) ||
            !t.commit()) {
            // Read while the transaction object still exists, before leaving the block can run
            // further statements on the connection.
            const QString fehler = kFotoFehler + conn->lastErrorText();
            setLastMessage(fehler);
            util::MessageDialog(fehler, util::mtError, util::mbOK);
            return false;
        }
    }
    // Both statements bypassed the student query, so its row is reloaded to pick up the new flag
    // before FotoZeigen looks at it.
    q->refreshRecord();
    FotoZeigen();
    return true;
}

void TSchueler::FotoZeigen()
{
    const TFotoOptionen opt = TessilSettings ? TessilSettings->FFotoOptionen : TFotoOptionen{};
    if (!opt.InHauptfensterZeigen && !opt.SeparatZeigen)
        return;
    db::Query *q = Datenquelle();
    if (!q || !q->isActive() || q->isEmpty())
        return;
    db::Query *foto = QryFoto();
    QString text;
    // The flag spares students without a photo a database query.
    if (rowText(QStringLiteral("FotoVorhanden")) == QLatin1String("+")) {
        fotoAbfrageOeffnen(foto, q->fieldByName(QStringLiteral("ID"))->asLargeInt());
        if (foto->isActive() && !foto->isEmpty())
            text = foto->fieldByName(QStringLiteral("FotoBase64"))->asString();
    }
    if (text.trimmed().isEmpty()) {
        SchuelerHost().hauptfensterFoto(QImage());
        FotoSeparatZeigen();
        return;
    }
    FotoKonverter konverter;
    QByteArray bytes;
    QImage bild;
    // A picture is accepted when loading reports failure but still left an image; only a failed
    // decode or a null image clears the main window.
    if (!konverter.dekodieren(text, bytes) || (!ui::LoadBitmapFromStream(bild, bytes) && bild.isNull())) {
        SchuelerHost().hauptfensterFoto(QImage());
        return;
    }
    SchuelerHost().hauptfensterFoto(opt.InHauptfensterZeigen ? bild : QImage());
    if (opt.SeparatZeigen)
        FotoSeparatZeigen();
}

void TSchueler::FotoSeparatZeigen()
{
    // Tag is 1 while the viewer is in use and 2 once its finished signal has come. Hiding it from
    // code does not emit that signal, so a viewer hidden for a student without a photo is kept and
    // reused.
    if (ViewerForm && ViewerForm->property("Tag").toInt() == 2) {
        // Closed by the user: freed now, made again on the next request.
        delete ViewerForm.data();
        return;
    }
    db::Query *q = Datenquelle();
    if (!q || !q->isActive() || q->isEmpty())
        return;
    const qint64 id = q->fieldByName(QStringLiteral("ID"))->asLargeInt();
    db::Query *foto = QryFoto();
    // FotoZeigen has usually just opened the query for this student; it is read again only for
    // another ID or when closed.
    if (!foto->isActive() || foto->param(QStringLiteral("ID")).toLongLong() != id)
        fotoAbfrageOeffnen(foto, id);
    const QString text = foto->isActive() && !foto->isEmpty()
                             ? foto->fieldByName(QStringLiteral("FotoBase64"))->asString()
                             : QString();
    if (text.trimmed().isEmpty()) {
        if (ViewerForm)
            ViewerForm->hide();
        return;
    }
    // Showing the viewer can take the keyboard focus. It is given back at the end, unless it was
    // already inside the viewer.
    QWidget *fokus = QApplication::focusWidget();
    if (!ViewerForm) {
        auto *v = new TViewerForm;
        v->setWindowFlag(Qt::WindowStaysOnTopHint);
        QObject::connect(v, &QDialog::finished, v, [v](int) { v->setProperty("Tag", 2); });
        QObject::connect(v, &TViewerForm::photoStored, v, [this] { FotoZeigen(); });
        ViewerForm = v;
    }
    TViewerForm *v = ViewerForm;
    v->setProperty("Tag", 1);
    // Only a holder of right 12 gets the tools and the store into the photo row.
    v->setAllowModify(fotoRechtVorhanden());
    // The viewer may hold this query as its dataset, so it is not closed on leaving.
    v->setDataset(v->AllowModify() ? foto : nullptr, QStringLiteral("FotoBase64"));
    FotoKonverter konverter;
    QByteArray bytes;
    if (!konverter.dekodieren(text, bytes))
        return;
    v->setWindowTitle(rowText(QStringLiteral("VorNachname")));
    v->setStream(bytes);
    v->FotoLaden();
    v->show();
    if (fokus && fokus != v && !v->isAncestorOf(fokus))
        fokus->setFocus();
}
