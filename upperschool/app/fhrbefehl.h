#pragma once

// The FHR run of tessil-upperschool: the student objects the run drives, made over one school
// database without a window, and the report per student (half-years found, every pair tried with
// its total, the chosen pair, the messages).

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <memory>

class TSchuelerFHR;

namespace db {
class Connection;
}

namespace upperschool {

class FHRUmgebung
{
public:
    // abiInfos and optionen: the server's lists "tessil3/abiturinfos" and
    // "tessil3/pruefungsordnungen/optionen" as JSON documents.
    FHRUmgebung(db::Connection &connection, const QByteArray &abiInfos, const QByteArray &optionen);
    ~FHRUmgebung();
    FHRUmgebung(const FHRUmgebung &) = delete;
    FHRUmgebung &operator=(const FHRUmgebung &) = delete;

    bool ok() const { return m_fehler.isEmpty(); }
    const QString &fehler() const { return m_fehler; }
    TSchuelerFHR *fhr() const;
    // Messages the student objects gave since the last call.
    QStringList meldungenNehmen();

private:
    struct Daten;
    std::unique_ptr<Daten> d;
    QString m_fehler;
    QStringList m_meldungen;
};

// Runs the FHR computation per student and reports it; without writing, everything happens in
// one transaction that is rolled back. False when a student's run reported an error.
bool FHRBerichten(FHRUmgebung &umgebung, db::Connection &connection,
                  const QMap<QString, QString> &fachgruppen, const QList<int> &ids, bool schreiben,
                  QTextStream &out);

} // namespace upperschool
