// The main window's student list on a demo school of 5,000 students (SQLite, and MariaDB with the
// variables of scripts/mariadb-test-server.sh): rebuilding the list from the quick filter
// (ZeigeSchuelerListe) until the grid's model is filled and the grid has painted once offscreen,
// against a bare prepared statement of the same SQL fetching all rows. Goal: at most 2x, and
// under 0.2 s. Marking all students and reading the marked IDs
// (AusgewaehlteSchueler) against a bare SELECT of the same IDs: goal at most 3x. Moving through
// 1,000 students with the grade page open (details loaded, grid filled and painted, row
// permissions computed) against a bare SELECT of the same grade rows: goal at most 3x. Moving
// through up to 500 upper-school students of the Gymnasium with the Abitur page and 500 students
// of a Berufskolleg with the BK page (page adapted, cells coloured in one paint, footers) against
// bare SQL of the same rows (on the Abitur page the columns it shows): goal at most 3x; for the
// grade page the data the student change loads (sections and grades) against bare reads of the
// same rows, apart from adapting the card and painting. A switch from one student to the next on every page
// of the card of a 2,000-student school, the card painted: goal under 30 ms on SQLite, under 60 ms on MariaDB
// (with the variables of scripts/mariadb-test-server.sh; the grade, Abitur and BK pages then run there too,
// after their SQLite runs). Marking, the card pages and their bare reads are measured by turns in blocks,
// warm-up passes first (bench/imwechsel.h); each side's figure is its fastest pass, the card switch each
// page's fastest round. Prints the ratios and times, and each side's spread.

#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/benchschule.h"
#include "bench/imwechsel.h"
#include "bench/ratioreporter.h"
#include "core/datamodule/dm1.h"
#include "core/datamodule/schoolsettings.h"
#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "core/db/primarykeymanager.h"
#include "core/db/transactionhandler.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "core/school/markierteschueler.h"
#include "core/school/sjaverwalter.h"
#include "core/util/integerlist.h"
#include "core/util/messagedialog.h"
#include "core/util/registry.h"
#include "mainwindow/card/notengitter.h"
#include "mainwindow/karteiseiten.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/schuelerliste.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"
#include "signin/settings.h"
#include "students/dm2.h"
#include "students/leistungszeilenregel.h"
#include "students/schueler.h"
#include "students/schuelerobjekte.h"
#include "ui/datagrid.h"
#include "upperschool/abitur.h"

namespace {

constexpr int kStudents = 5000;

struct School
{
    QTemporaryDir dir;
    std::unique_ptr<test::MariaDbTestSchema> maria; // goes after the connection
    db::Connection conn;
    std::unique_ptr<TDM1> dm;
    std::unique_ptr<TDM2> dm2;
    std::unique_ptr<TSchuelerListe> liste;
    bool ok = false;

    // kind 0: a SQLite file, 1: the MariaDB test server (not ok when none runs).
    explicit School(ovrak::demo::SchoolForm form = ovrak::demo::SchoolForm::GY, int students = kStudents,
                    int kind = 0)
    {
        ovrak::DemoOptions options;
        options.students = students;
        options.schoolForm = form;
        if (!benchschule::DemoSchuleAnlegen(kind, conn, dir.path(), maria, options))
            return;
        QList<QVariantList> stati;
        const char *texte[] = {"Neuaufnahme", "Warteliste", "Aktiv",     "Beurlaubt", "", "",
                               "Extern",      "",           "Abschluss", "Abgang"};
        for (int n : {0, 1, 2, 3, 6, 8, 9})
            stati.append({QStringLiteral("SchuelerStatus"), QVariant(), n + 1, QString::number(n),
                          QString::number(n), QString::fromUtf8(texte[n]), QVariant(), QVariant()});
        rest::DM_REST->mtblSchuelerStatus->loadRows(stati);
        dm = std::make_unique<TDM1>(&conn);
        DM1 = dm.get();
        dm2 = std::make_unique<TDM2>(&conn);
        DM2 = dm2.get();
        TransactionHandler->setConnection(&conn);
        PrimaryKeyManager->setConnection(&conn);
        createSJA_Verwalter()->setConnection(&conn);
        for (TDMQuery *q :
             {dm->qryEigeneSchule, dm->qryEigeneSchule_SF, dm->qryOrt, dm->qryOrtsteil, dm->qryKonfession,
              dm->qryEigeneSchule_Jahrgaenge, dm->qryEigeneSchule_Fachklassen, dm->qryAlleKlassen,
              dm->qryKlassen, dm->qrySchule, dm->qryTelefonArt})
            if (!q->open())
                std::fprintf(stderr, "%s: %s\n", qPrintable(q->objectName()), qPrintable(q->lastError()));
        EigeneSchuleObj = new TEigeneSchule(dm->qryEigeneSchule);
        EigeneSchuleObj->Lese_Daten(true);
        dm->MarkierteSchueler = &MarkierteSchueler();
        SchuelerObjekteErzeugen();
        AktSchueler->Bearbeiter = QStringLiteral("bench");

        liste = std::make_unique<TSchuelerListe>();
        liste->resize(760, 900);
        liste->show();
        TSchuelerListeEinrichtung e;
        e.SchulForm = EigeneSchuleObj->SF();
        e.FensterName = QStringLiteral("frmBench");
        e.AktSchuljahr = EigeneSchuleObj->AktSchuljahr();
        e.AktAbschnittID = EigeneSchuleObj->AktAbschnittID();
        liste->Einrichten(AktSchueler, e);
        QApplication::processEvents();
        ok = AktSchueler->Datenquelle()->recordCount() > students / 2;
        if (!ok)
            std::fprintf(stderr, "student list did not open\n");
    }
    // The program-wide objects hang on this school; they go before the next school opens.
    ~School()
    {
        liste.reset();
        SchuelerObjekteFreigeben();
        delete EigeneSchuleObj;
        EigeneSchuleObj = nullptr;
        DM2 = nullptr;
        dm2.reset();
        DM1 = nullptr;
        dm.reset();
    }
};

// The pages hold widgets on the open school; they are closed with it.
std::vector<std::function<void()>> seitenSchliessen;
School *offen = nullptr;
ovrak::demo::SchoolForm offenForm = ovrak::demo::SchoolForm::GY;
int offenSchueler = 0, offenArt = 0;

void schuleSchliessen()
{
    for (auto &f : seitenSchliessen)
        f();
    seitenSchliessen.clear();
    delete offen;
    offen = nullptr;
}

// One school is open at a time: the Gymnasium first, the Berufskolleg for the examination pages,
// then the smaller Gymnasium of the card switch on each database.
School *offeneSchule(ovrak::demo::SchoolForm form, int students, int kind = 0)
{
    if (!offen || offenForm != form || offenSchueler != students || offenArt != kind) {
        schuleSchliessen();
        offenForm = form;
        offenSchueler = students;
        offenArt = kind;
        offen = new School(form, students, kind);
    }
    return offen->ok ? offen : nullptr;
}

School *gySchule(int kind = 0)
{
    return offeneSchule(ovrak::demo::SchoolForm::GY, kStudents, kind);
}

// The database of a card page benchmark (its argument): 0 SQLite, 1 the MariaDB test server.
const char *datenbank(int kind)
{
    return kind == 1 ? "MariaDB" : "SQLite";
}

const char *keineSchule(int kind)
{
    return kind == 1 ? "no MariaDB test server" : "no school database";
}

// The first rebuild after the list opened, per database: seconds and rows.
std::map<int, std::pair<double, int>> erstesZeigen;

// The list rebuilt, its model filled and the grid painted once.
int zeigen(School &s)
{
    const int n = s.liste->ZeigeSchuelerListe();
    const QPixmap bild = s.liste->grdSchueler->grab();
    benchmark::DoNotOptimize(bild.cacheKey());
    return n;
}

// Arg 0: SQLite, 1: the MariaDB test server.
School *listenSchule(const benchmark::State &state)
{
    return offeneSchule(ovrak::demo::SchoolForm::GY, kStudents, int(state.range(0)));
}

void BM_SchuelerListe_Zeigen(benchmark::State &state)
{
    School *s = listenSchule(state);
    if (!s) {
        state.SkipWithError(state.range(0) == 1 ? "no MariaDB test server" : "no school database");
        return;
    }
    int n = 0;
    if (!erstesZeigen.count(int(state.range(0)))) {
        QElapsedTimer t;
        t.start();
        n = zeigen(*s);
        erstesZeigen[int(state.range(0))] = {double(t.nsecsElapsed()) / 1e9, n};
    }
    for (auto _ : state)
        n = zeigen(*s);
    state.counters["rows"] = n;
}
BENCHMARK(BM_SchuelerListe_Zeigen)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same statement with the same bound values, every row fetched.
void BM_SchuelerListe_Select(benchmark::State &state)
{
    School *s = listenSchule(state);
    if (!s) {
        state.SkipWithError(state.range(0) == 1 ? "no MariaDB test server" : "no school database");
        return;
    }
    db::Query *q = AktSchueler->Datenquelle();
    const QString sql = q->sql();
    QVariantList werte;
    const QStringList namen = q->paramNames();
    for (const QString &name : namen)
        werte << q->param(name);
    qint64 zeilen = 0;
    for (auto _ : state) {
        auto st = s->conn.prepare(sql);
        for (int i = 0; i < namen.size(); ++i)
            st->bind(namen[i], werte[i]);
        st->exec();
        const int n = st->columnCount();
        std::vector<QVariantList> rows;
        while (st->next()) {
            QVariantList row(n);
            for (int c = 0; c < n; ++c)
                row[c] = st->value(c);
            rows.push_back(std::move(row));
        }
        zeilen = qint64(rows.size());
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["rows"] = double(zeilen);
}
BENCHMARK(BM_SchuelerListe_Select)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Under "perf record --control fifo:<fifo> -D -1", only the timed loop is recorded.
void perfSteuern(const char *befehl)
{
    if (const char *fifo = std::getenv("TESSIL_PERF_FIFO")) {
        QFile f(QString::fromLocal8Bit(fifo));
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray(befehl) + '\n');
    }
}

double msSeit(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Marking every row through the grid's check boxes, then the marked IDs as the window hands them
// on (AusgewaehlteSchueler), against the same IDs read back by bare prepared statements with
// every ID bound, 500 to a statement (SQLite's limit of bound values is below 5,000). The two
// are measured by turns, a few rounds not counted; the marks are cleared outside the timing.
struct MarkierenMessung
{
    ImWechsel zeiten; // a: marking and AusgewaehlteSchueler, b: the bare SELECT
    int ids = 0, markiert = 0, zeilen = 0;
    std::string fehler;
};

std::unique_ptr<MarkierenMessung> messung;

// Null until the marking benchmarks ran.
const MarkierenMessung *markierenMessung()
{
    return messung.get();
}

const MarkierenMessung &markierenMessen()
{
    if (messung)
        return *messung;
    messung = std::make_unique<MarkierenMessung>();
    MarkierenMessung &m = *messung;
    School *s = gySchule();
    if (!s) {
        m.fehler = "no school database";
        return m;
    }
    DataGrid *g = s->liste->grdSchueler;
    QAbstractItemModel *model = g->model();
    const QItemSelection alle(model->index(0, 0),
                              model->index(model->rowCount() - 1, model->columnCount() - 1));
    const auto leeren = [&](int, int) {
        g->clearSelection();
        MarkierteSchueler().Clear();
    };
    const auto markieren = [&](int, int) {
        QElapsedTimer t;
        t.start();
        g->selectionModel()->select(alle, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const QString text = s->liste->AusgewaehlteSchueler();
        benchmark::DoNotOptimize(text.data());
        const double ms = msSeit(t);
        m.ids = int(text.count(QLatin1Char(',')) + 1);
        m.markiert = MarkierteSchueler().Count();
        return ms;
    };
    db::Query *q = AktSchueler->Datenquelle();
    const int f = q->fieldIndex(QStringLiteral("ID"));
    QVariantList ids;
    for (int r = 0; r < q->recordCount(); ++r)
        ids << q->rowValue(r, f);
    constexpr int kStueck = 500;
    QStringList platz;
    for (int i = 0; i < kStueck; ++i)
        platz << QStringLiteral("?");
    const QString sql =
        QStringLiteral("select ID from Schueler where ID in (%1)").arg(platz.join(QLatin1Char(',')));
    const auto bare = [&](int, int) {
        QElapsedTimer t;
        t.start();
        auto st = s->conn.prepare(sql);
        if (!st) {
            m.fehler = qPrintable(s->conn.lastErrorText());
            return 0.0;
        }
        QStringList texte;
        for (int von = 0; von < ids.size(); von += kStueck) {
            QVariantList teil = ids.mid(von, kStueck);
            while (teil.size() < kStueck)
                teil << QVariant(-1);
            st->reset();
            st->bindAll(teil);
            st->exec();
            while (st->next())
                texte << st->value(0).toString();
        }
        const QString text = texte.join(QLatin1Char(','));
        benchmark::DoNotOptimize(text.data());
        m.zeilen = int(texte.size());
        return msSeit(t);
    };
    m.zeiten = ImWechsel::messen(1, 4, 30, markieren, bare, leeren);
    return m;
}

void BM_AlleMarkieren_Ausgewaehlte(benchmark::State &state)
{
    const MarkierenMessung &m = markierenMessen();
    if (!m.fehler.empty()) {
        state.SkipWithError(m.fehler.c_str());
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(ImWechsel::schnellste(m.zeiten.a) / 1e3);
    state.counters["ids"] = m.ids;
    state.counters["marked"] = m.markiert;
}
BENCHMARK(BM_AlleMarkieren_Ausgewaehlte)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_AlleMarkieren_Select(benchmark::State &state)
{
    const MarkierenMessung &m = markierenMessen();
    if (!m.fehler.empty()) {
        state.SkipWithError(m.fehler.c_str());
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(ImWechsel::schnellste(m.zeiten.b) / 1e3);
    state.counters["rows"] = m.zeilen;
}
BENCHMARK(BM_AlleMarkieren_Select)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// --- moving through students with the grade page open

constexpr int kBlaettern = 1000;

struct NotenSeite
{
    std::unique_ptr<mainwindow::TSchuelerKartei> karte;
    mainwindow::TNotenGitterSeite *seite = nullptr;
    QList<qint64> ids;        // the first students of the list
    QList<qint64> abschnitte; // their current main sections
};

NotenSeite *notenSeite(School &s)
{
    static NotenSeite *n = nullptr;
    if (n)
        return n->seite ? n : nullptr;
    n = new NotenSeite;
    seitenSchliessen.push_back([] {
        delete n;
        n = nullptr;
    });
    mainwindow::TKarteiUmgebung u;
    u.Darf = [](int) { return true; };
    n->karte = std::make_unique<mainwindow::TSchuelerKartei>();
    n->karte->resize(1000, 700);
    n->karte->Einrichten(u);
    n->karte->show();
    n->karte->Kartei->setCurrentWidget(n->karte->Seite(QStringLiteral("tsAktHJ")));
    const auto inhalte = n->karte->Inhalte(QStringLiteral("tsLD_Faecher"));
    if (inhalte.isEmpty())
        return nullptr;
    n->seite = qobject_cast<mainwindow::TNotenGitterSeite *>(inhalte.first());
    // A class teacher with right 22: the rule runs its full way for every row.
    LeistungsZeilenRegelInstallieren([] {
        TLeistungsBenutzer b;
        b.Rechte.Angemeldet = true;
        b.Rechte.Rechte = {21, 22};
        b.Rechte.KlassenlehrerVon = {1, 2, 3};
        b.Lehrer_ID = 1;
        return b;
    });
    // The look-ups of the grade rows, as the sign-in opens them.
    for (TDMQuery *l : {DM2->qryEigeneSchule_Faecher, DM2->qryEigeneSchule_Kursart, DM2->qryLookupKurse})
        if (!l->isActive() && !l->open())
            std::fprintf(stderr, "%s: %s\n", qPrintable(l->objectName()), qPrintable(l->lastError()));
    AktSchueler->setSichtbareDetails({sdAbschnitt, sdLeistung});
    db::Query *q = AktSchueler->Datenquelle();
    const int sja = EigeneSchuleObj->AktAbschnittID();
    for (bool ok = q->first(); ok && !q->eof() && n->ids.size() < kBlaettern; ok = q->next()) {
        const qint64 id = q->fieldByName(QStringLiteral("ID"))->asLargeInt();
        const QVariant a =
            s.conn.scalar(QStringLiteral("select ID from SchuelerLernabschnittsdaten where "
                                         "Schueler_ID=? and Schuljahresabschnitts_ID=? and WechselNr=0"),
                          {id, sja});
        if (!a.isValid())
            continue;
        n->ids << id;
        n->abschnitte << a.toLongLong();
    }
    return n;
}

// Times every call of a hook of the central module (the student change reaches the data and the
// card through them) into `summe`, for the run of one benchmark.
template <typename... A> class HookUhr
{
public:
    HookUhr(std::function<void(A...)> &hook, qint64 &summe) : m_hook(hook), m_alt(hook)
    {
        if (m_alt)
            m_hook = [this, &summe](A... a) {
                QElapsedTimer t;
                t.start();
                m_alt(a...);
                summe += t.nsecsElapsed();
            };
    }
    ~HookUhr() { m_hook = m_alt; }

private:
    std::function<void(A...)> &m_hook;
    std::function<void(A...)> m_alt;
};

// The page runs and their bare loops are measured by turns (see bench/imwechsel.h): blocks of
// students, one pass not counted, then kDurchgaenge counted passes. Each benchmark reports the
// fastest pass of its side; the other figures are printed at the end.
constexpr int kAufwaermen = 1, kDurchgaenge = 6;

// Where a page run's time goes, per counted pass (ms for all its students).
struct SeitenTeile
{
    std::vector<double> daten, karte, seite, malen;
    qint64 zeilen = 0;

    void anlegen(int passes)
    {
        for (auto *v : {&daten, &karte, &seite, &malen})
            v->assign(passes, 0);
    }
};

// A page run against its bare loop, measured once per page and database and reported by both.
struct SeitenMessung
{
    ImWechsel zeiten; // a: the page, b: the bare loop
    SeitenTeile teile;
    int schueler = 0;
    qint64 bareZeilen = 0;
    std::string fehler;
};

// The students of block k of those given, blocks of `groesse`.
template <typename F> void imBlock(const QList<qint64> &ids, int groesse, int k, F &&f)
{
    for (int i = k * groesse; i < std::min<int>(ids.size(), (k + 1) * groesse); ++i)
        f(i, ids.at(i));
}

// One block of a page run: each student located (which loads his details, as in the program), the
// page adapted, its grid painted; the parts added to the pass's figures.
template <typename Zeigen, typename Malen, typename Zeilen>
double seitenBlock(const QList<qint64> &ids, int groesse, int pass, int k, SeitenTeile &teile,
                   const qint64 &daten, Zeigen &&zeigen, Malen &&malen, Zeilen &&zeilen)
{
    db::Query *q = AktSchueler->Datenquelle();
    double laden = 0, anpassen = 0, bild = 0;
    const qint64 datenVorher = daten;
    qint64 gelesen = 0;
    QElapsedTimer t;
    perfSteuern("enable");
    imBlock(ids, groesse, k, [&](int, qint64 id) {
        t.start();
        q->locate(QStringLiteral("ID"), id);
        laden += msSeit(t);
        t.start();
        zeigen();
        anpassen += msSeit(t);
        t.start();
        const QPixmap p = malen();
        benchmark::DoNotOptimize(p.cacheKey());
        bild += msSeit(t);
        gelesen += zeilen();
    });
    perfSteuern("disable");
    if (pass >= 0) {
        const double d = double(daten - datenVorher) / 1e6;
        teile.daten[pass] += d;
        teile.karte[pass] += laden - d;
        teile.seite[pass] += anpassen;
        teile.malen[pass] += bild;
        if (k == 0)
            teile.zeilen = 0;
        teile.zeilen += gelesen;
    }
    return laden + anpassen + bild;
}

// The reported figure of one side: its fastest pass, as the benchmark's time.
void seiteMelden(benchmark::State &state, const SeitenMessung &m, bool seite)
{
    if (!m.fehler.empty()) {
        state.SkipWithError(m.fehler.c_str());
        return;
    }
    const std::vector<double> &v = seite ? m.zeiten.a : m.zeiten.b;
    for (auto _ : state)
        state.SetIterationTime(ImWechsel::schnellste(v) / 1e3);
}

// The counters of the page's side, from its fastest pass.
void teileMelden(benchmark::State &state, const SeitenMessung &m, const char *seitenZaehler)
{
    const int p = ImWechsel::schnellsterDurchgang(m.zeiten.a);
    if (m.teile.daten.empty())
        return;
    state.counters["data_ms"] = m.teile.daten[p];
    state.counters["card_ms"] = m.teile.karte[p];
    state.counters[seitenZaehler] = m.teile.seite[p];
    state.counters["paint_ms"] = m.teile.malen[p];
    state.counters["students"] = m.schueler;
    state.counters["rows"] = double(m.teile.zeilen);
}

std::map<int, SeitenMessung> notenMessungen;

// Each side's passes and the ratio of the data part per pass, under a page's line.
void seitenSpanne(const SeitenMessung &m)
{
    std::vector<double> quotienten;
    for (size_t p = 0; p < m.teile.daten.size() && p < m.zeiten.b.size(); ++p)
        if (m.zeiten.b[p] > 0)
            quotienten.push_back(m.teile.daten[p] / m.zeiten.b[p]);
    std::printf(
        "  by turns: page %s, its data %s, bare %s; data ratio per pass %.2f-%.2f; page %s, bare %s\n",
        ImWechsel::text(m.zeiten.a).c_str(), ImWechsel::text(m.teile.daten).c_str(),
        ImWechsel::text(m.zeiten.b).c_str(), ImWechsel::schnellste(quotienten),
        ImWechsel::langsamste(quotienten), m.zeiten.wandUndCpuA().c_str(), m.zeiten.wandUndCpuB().c_str());
}

// The grade page in blocks of 50 students against the same section and grade rows by bare
// prepared statements.
const SeitenMessung &notenMessen(int kind)
{
    if (const auto m = notenMessungen.find(kind); m != notenMessungen.end())
        return m->second;
    SeitenMessung &m = notenMessungen[kind];
    School *s = gySchule(kind);
    NotenSeite *n = s ? notenSeite(*s) : nullptr;
    if (!n) {
        m.fehler = s ? "no grade page" : keineSchule(kind);
        return m;
    }
    auto abschnitte = s->conn.prepare(DM2->qrySchuelerLernabschnitte->sql());
    auto noten = s->conn.prepare(DM2->qrySchuelerLeistungen->sql());
    if (!abschnitte || !noten) {
        m.fehler = qPrintable(s->conn.lastErrorText());
        return m;
    }
    const QVariant uid = DM2->qrySchuelerLernabschnitte->param(QStringLiteral("UID"));
    const auto lies = [](db::Statement &st) {
        st.exec();
        qint64 n = 0;
        const int spalten = st.columnCount();
        while (st.next()) {
            QVariantList zeile(spalten);
            for (int c = 0; c < spalten; ++c)
                zeile[c] = st.value(c);
            benchmark::DoNotOptimize(zeile.data());
            ++n;
        }
        return n;
    };
    constexpr int kBlock = 50;
    m.schueler = int(n->ids.size());
    const int bloecke = (m.schueler + kBlock - 1) / kBlock;
    m.teile.anlegen(kDurchgaenge);
    // The student change reaches the data through this hook: its time is the page's data part.
    qint64 daten = 0;
    HookUhr datenUhr(DM1->hooks.weitereDatenZeigen, daten);
    const auto seite = [&](int pass, int k) {
        return seitenBlock(
            n->ids, kBlock, pass, k, m.teile, daten, [n] { n->seite->Zeigen(); },
            [n] { return n->seite->grdAktHj->grab(); },
            [] { return DM2->qrySchuelerLeistungen->recordCount(); });
    };
    const auto bare = [&](int pass, int k) {
        QElapsedTimer t;
        t.start();
        qint64 zeilen = 0;
        imBlock(n->ids, kBlock, k, [&](int i, qint64 id) {
            abschnitte->reset();
            abschnitte->bind(QStringLiteral("SID"), id);
            abschnitte->bind(QStringLiteral("UID"), uid);
            lies(*abschnitte);
            noten->reset();
            noten->bind(QStringLiteral("ID"), n->abschnitte.at(i));
            zeilen += lies(*noten);
        });
        if (pass >= 0)
            m.bareZeilen = (k == 0 ? 0 : m.bareZeilen) + zeilen;
        return msSeit(t);
    };
    m.zeiten = ImWechsel::messen(bloecke, kAufwaermen, kDurchgaenge, seite, bare);
    return m;
}

// Moving through 1,000 students with the grade page open: the details loaded, the card adapted,
// the grade rule and footers, painting.
void BM_NotenSeite_Blaettern(benchmark::State &state)
{
    const SeitenMessung &m = notenMessen(int(state.range(0)));
    seiteMelden(state, m, true);
    teileMelden(state, m, "rule_ms");
}
BENCHMARK(BM_NotenSeite_Blaettern)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The same section and grade rows by bare prepared statements.
void BM_NotenSeite_Select(benchmark::State &state)
{
    const SeitenMessung &m = notenMessen(int(state.range(0)));
    seiteMelden(state, m, false);
    state.counters["rows"] = double(m.bareZeilen);
}
BENCHMARK(BM_NotenSeite_Select)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// --- moving through students with the Abitur or the BK page open

constexpr int kPruefSchueler = 500;

// A card with one examination page shown, and the students that have its rows.
struct PruefSeite
{
    std::unique_ptr<mainwindow::TSchuelerKartei> karte;
    mainwindow::TKarteiSeitenInhalt *seite = nullptr;
    DataGrid *gitter = nullptr;
    QList<qint64> ids;
};

struct PruefArt
{
    const char *tab;
    TSchuelerDetail detail;
    const char *schueler; // the students with rows of the page
    const char *kopf;     // the page's head row, as its data object reads it
    const char *faecher;  // its subject rows
    // The columns the page shows of each (none given: the first column only).
    QStringList kopfSpalten = {};
    QStringList faecherSpalten = {};
};

// The Abitur page shows these columns of the head row in its bound fields and markings, and of the
// subject rows in its grid, its cell colours, its calculated points and its footers.
const PruefArt kAbitur{
    "tsAbitur",
    sdAbitur,
    "SELECT Schueler_ID FROM SchuelerAbitur ORDER BY Schueler_ID",
    "SELECT SA.* FROM SchuelerAbitur SA WHERE Schueler_ID=?",
    "SELECT AF.* FROM SchuelerAbiFaecher AF, EigeneSchule_Faecher F WHERE AF.Schueler_ID=? "
    "and F.ID=AF.Fach_ID ORDER BY F.SortierungS2",
    {"ID",
     "Schueler_ID",
     "FS2_SekI_Manuell",
     "Thema_PJK",
     "BLL_Art",
     "BLL_Punkte",
     "Thema_BLL",
     "Schuljahresabschnitts_ID",
     "FehlStd",
     "uFehlStd",
     "Kurse_I",
     "Defizite_I",
     "LK_Defizite_I",
     "Punktsumme_I",
     "Durchschnitt_I",
     "Zugelassen",
     "Defizite_II",
     "LK_Defizite_II",
     "Punktsumme_II",
     "PruefungBestanden",
     "GesamtPunktzahl",
     "Note",
     "Notensprung",
     "AnzRelOK",
     "AnzDefLK",
     "AnzDefGK",
     "SummenOK"},
    {"ID",
     "Fach_ID",
     "FachKrz",
     "KursartAllg",
     "P12_1",
     "P12_2",
     "P13_1",
     "P13_2",
     "R12_1",
     "R12_2",
     "R13_1",
     "R13_2",
     "H12_1",
     "H12_2",
     "H13_1",
     "H13_2",
     "S12_1",
     "S12_2",
     "S13_1",
     "S13_2",
     "AbiFach",
     "Zulassung",
     "Durchschnitt",
     "AbiPruefErgebnis",
     "Zwischenstand",
     "MdlBestPruefung",
     "MdlFreiwPruefung",
     "MdlPruefFolge",
     "MdlPruefErgebnis",
     "AbiErgebnis",
     "R_FA"}};
// The BK page shows these columns of the head row in its panels, and of the subject rows in its grid
// (the branch's layout hides some of them; the teacher is read as his key, which the grid looks up).
const PruefArt kBK{
    "tsBKAbschluss",
    sdBKAbschluss,
    "SELECT DISTINCT Schueler_ID FROM SchuelerBKAbschluss ORDER BY Schueler_ID",
    "SELECT * FROM SchuelerBKAbschluss WHERE Schueler_ID=? ORDER BY Schueler_ID",
    "SELECT * FROM SchuelerBKFaecher WHERE Schueler_ID=? ORDER BY FSortierung",
    {"NoteFachpraxis", "PraktPrfNote", "FachPraktAnteilAusr", "BAP_Vorhanden", "ZulassungBA", "Zulassung",
     "Bestanden", "BestandenBA", "ZertifikatBK", "ThemaAbschlussarbeit", "NoteKolloquium"},
    {"FachKrz", "Fachlehrer_ID", "FachSchriftlich", "FachSchriftlichBA", "Vornote", "NoteSchriftlich",
     "MdlPruefung", "MdlPruefungFW", "NoteMuendlich", "NotePrfGesamt", "NoteAbschluss", "NoteAbschlussBA"}};

PruefSeite *pruefSeiteOeffnen(School &s, const PruefArt &art)
{
    auto *p = new PruefSeite;
    mainwindow::TKarteiUmgebung u;
    u.Darf = [](int) { return true; };
    u.IsAdmin = [] { return true; };
    u.IstKlassenlehrer = [](qint64) { return true; };
    p->karte = std::make_unique<mainwindow::TSchuelerKartei>();
    p->karte->resize(1300, 760);
    p->karte->Einrichten(u);
    p->karte->show();
    for (mainwindow::TKarteiSeitenInhalt *i : p->karte->Inhalte(QString::fromLatin1(art.tab)))
        if (!p->seite)
            p->seite = i;
    p->gitter = p->seite ? p->seite->findChild<DataGrid *>() : nullptr;
    AktSchueler->setSichtbareDetails({art.detail});
    db::ResultSet rs;
    s.conn.select(QString::fromLatin1(art.schueler), rs);
    db::Query *q = AktSchueler->Datenquelle();
    for (const QVariantList &r : rs.rows) {
        if (p->ids.size() >= kPruefSchueler)
            break;
        if (q->locate(QStringLiteral("ID"), r.value(0)))
            p->ids << r.value(0).toLongLong();
    }
    return p;
}

// Per database and page ("Abitur", "BK"): the page run against the bare SQL of its rows.
std::map<std::string, SeitenMessung> pruefMessungen[2];

// The page adapted for each student (layout, every cell colour through one paint, footers), in
// blocks of 25 students, against the same head and subject rows by bare prepared statements
// (prepared once per pass, as the loop did once per run over the students).
const SeitenMessung &pruefMessen(int kind, School *s, PruefSeite *(*oeffnen)(School &), const PruefArt &art,
                                 const char *seite)
{
    if (const auto m = pruefMessungen[kind].find(seite); m != pruefMessungen[kind].end())
        return m->second;
    SeitenMessung &m = pruefMessungen[kind][seite];
    PruefSeite *p = s ? oeffnen(*s) : nullptr;
    if (!s)
        m.fehler = keineSchule(kind);
    else if (!p || !p->seite || !p->gitter || p->ids.isEmpty())
        m.fehler = "no examination page or no students with its rows";
    if (!m.fehler.empty())
        return m;
    constexpr int kBlock = 25;
    m.schueler = int(p->ids.size());
    const int bloecke = (m.schueler + kBlock - 1) / kBlock;
    m.teile.anlegen(kDurchgaenge);
    qint64 daten = 0;
    HookUhr datenUhr(DM1->hooks.weitereDatenZeigen, daten);
    const auto seitenLauf = [&](int pass, int k) {
        return seitenBlock(
            p->ids, kBlock, pass, k, m.teile, daten, [p] { p->seite->Zeigen(); },
            [p] { return p->gitter->grab(); },
            [p] { return p->gitter->model() ? p->gitter->model()->rowCount() : 0; });
    };
    std::unique_ptr<db::Statement> kopf, faecher;
    QList<int> spalten[2];
    const auto bare = [&](int pass, int k) {
        QElapsedTimer t;
        t.start();
        if (k == 0) {
            kopf = s->conn.prepare(QString::fromLatin1(art.kopf));
            faecher = s->conn.prepare(QString::fromLatin1(art.faecher));
            spalten[0].clear();
            spalten[1].clear();
        }
        if (!kopf || !faecher) {
            m.fehler = qPrintable(s->conn.lastErrorText());
            return 0.0;
        }
        // the positions of the shown columns, found once per statement
        const auto positionen = [](db::Statement &st, const QStringList &namen) {
            QList<int> p;
            for (int c = 0; c < st.columnCount(); ++c)
                if (namen.isEmpty() ? c == 0 : namen.contains(st.column(c).name, Qt::CaseInsensitive))
                    p << c;
            return p;
        };
        qint64 zeilen = 0;
        imBlock(p->ids, kBlock, k, [&](int, qint64 id) {
            for (int i = 0; i < 2; ++i) {
                db::Statement *st = i == 0 ? kopf.get() : faecher.get();
                st->reset();
                st->bindAll({id});
                st->exec();
                if (spalten[i].isEmpty()) {
                    const QStringList &namen = i == 0 ? art.kopfSpalten : art.faecherSpalten;
                    spalten[i] = positionen(*st, namen);
                    if (!namen.isEmpty() && spalten[i].size() != namen.size())
                        m.fehler = "a column the page shows is missing from its statement";
                }
                while (st->next()) {
                    for (int c : std::as_const(spalten[i]))
                        benchmark::DoNotOptimize(st->value(c));
                    ++zeilen;
                }
            }
        });
        if (pass >= 0)
            m.bareZeilen = (k == 0 ? 0 : m.bareZeilen) + zeilen;
        return msSeit(t);
    };
    m.zeiten = ImWechsel::messen(bloecke, kAufwaermen, kDurchgaenge, seitenLauf, bare);
    return m;
}

void pruefSeiteMelden(benchmark::State &state, const SeitenMessung &m, bool seite, const PruefArt &art)
{
    seiteMelden(state, m, seite);
    if (seite) {
        teileMelden(state, m, "page_ms");
    } else {
        state.counters["rows"] = double(m.bareZeilen);
        state.counters["columns"] = double(art.kopfSpalten.size() + art.faecherSpalten.size());
    }
}

PruefSeite *abiturSeite(School &s)
{
    static PruefSeite *p = nullptr;
    if (!p) {
        upperschool::AbiturErzeugen(&s.conn, QStringLiteral("GY"), 45, {});
        p = pruefSeiteOeffnen(s, kAbitur);
        seitenSchliessen.push_back([] {
            delete p;
            p = nullptr;
            upperschool::AbiturFreigeben();
        });
    }
    return p;
}

void BM_AbiturSeite_Blaettern(benchmark::State &state)
{
    const int kind = int(state.range(0));
    pruefSeiteMelden(state, pruefMessen(kind, gySchule(kind), abiturSeite, kAbitur, "Abitur"), true, kAbitur);
}
BENCHMARK(BM_AbiturSeite_Blaettern)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_AbiturSeite_Select(benchmark::State &state)
{
    const int kind = int(state.range(0));
    pruefSeiteMelden(state, pruefMessen(kind, gySchule(kind), abiturSeite, kAbitur, "Abitur"), false,
                     kAbitur);
}
BENCHMARK(BM_AbiturSeite_Select)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

School *bkSchule(int kind)
{
    return offeneSchule(ovrak::demo::SchoolForm::BK, 3000, kind);
}

PruefSeite *bkSeite(School &s)
{
    static PruefSeite *p = nullptr;
    if (!p) {
        p = pruefSeiteOeffnen(s, kBK);
        seitenSchliessen.push_back([] {
            delete p;
            p = nullptr;
        });
    }
    return p;
}

void BM_BKSeite_Blaettern(benchmark::State &state)
{
    const int kind = int(state.range(0));
    pruefSeiteMelden(state, pruefMessen(kind, bkSchule(kind), bkSeite, kBK, "BK"), true, kBK);
}
BENCHMARK(BM_BKSeite_Blaettern)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_BKSeite_Select(benchmark::State &state)
{
    const int kind = int(state.range(0));
    pruefSeiteMelden(state, pruefMessen(kind, bkSchule(kind), bkSeite, kBK, "BK"), false, kBK);
}
BENCHMARK(BM_BKSeite_Select)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The same pages on the MariaDB test server, after the SQLite runs: one school at a time.
BENCHMARK(BM_NotenSeite_Blaettern)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_NotenSeite_Select)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_AbiturSeite_Blaettern)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_AbiturSeite_Select)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_BKSeite_Blaettern)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_BKSeite_Select)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// --- a switch from one student to the next on every page of the card, painting included

constexpr int kWechselSchule = 2000, kWechsel = 40;

// Per page (tab of the card): the mean ms of one switch in each counted round, by database (0
// SQLite, 1 MariaDB).
std::map<QString, std::vector<double>> wechselMs[2];

// The list on MariaDB after the Berufskolleg's pages, before the smaller school of the card switch.
BENCHMARK(BM_SchuelerListe_Zeigen)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SchuelerListe_Select)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Karte_Wechsel(benchmark::State &state)
{
    const int kind = int(state.range(0));
    School *s = offeneSchule(ovrak::demo::SchoolForm::GY, kWechselSchule, kind);
    if (!s) {
        state.SkipWithError(kind == 1 ? "no MariaDB test server" : "no school database");
        return;
    }
    mainwindow::TKarteiUmgebung u;
    u.Darf = [](int) { return true; };
    u.IsAdmin = [] { return true; };
    u.IstKlassenlehrer = [](qint64) { return true; };
    auto karte = std::make_unique<mainwindow::TSchuelerKartei>();
    karte->resize(1300, 760);
    karte->Einrichten(u);
    karte->show();
    seitenSchliessen.push_back([&karte] { karte.reset(); });
    db::Query *q = AktSchueler->Datenquelle();
    QList<qint64> ids;
    for (bool ok = q->first(); ok && !q->eof() && ids.size() < kWechsel; ok = q->next())
        ids << q->fieldByName(QStringLiteral("ID"))->asLargeInt();
    // Every page in turn per round, one round not counted: each page's figure is its fastest
    // round, so that a moment of load on the shared machine does not make a page's figure.
    constexpr int kRunden = 3;
    std::map<QString, std::vector<double>> runden;
    for (auto _ : state) {
        for (int r = -1; r < kRunden; ++r)
            for (int t = 0; t < karte->Kartei->count(); ++t) {
                if (!karte->Kartei->isTabVisible(t))
                    continue;
                karte->Kartei->setCurrentIndex(t);
                QApplication::processEvents();
                QElapsedTimer uhr;
                uhr.start();
                for (qint64 id : std::as_const(ids)) {
                    q->locate(QStringLiteral("ID"), id);
                    const QPixmap bild = karte->grab();
                    benchmark::DoNotOptimize(bild.cacheKey());
                }
                if (r >= 0)
                    runden[karte->Kartei->widget(t)->objectName()].push_back(double(uhr.nsecsElapsed()) /
                                                                             1e6 / double(ids.size()));
            }
    }
    double schlechteste = 0;
    for (const auto &[seite, ms] : runden) {
        wechselMs[kind][seite] = ms;
        schlechteste = std::max(schlechteste, ImWechsel::schnellste(ms));
    }
    state.counters["worst_ms"] = schlechteste;
    state.counters["students"] = ids.size();
    seitenSchliessen.pop_back();
    karte.reset();
}
BENCHMARK(BM_Karte_Wechsel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    util::RegInit();
    util::SetMessageDialogHandler([](const QString &text, int, int buttons, int) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return util::DefaultMessageDialogResult(buttons);
    });
    createTransactionHandler();
    createPrimaryKeyManager();
    createTessilSettings();
    rest::CreateDM_REST();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int kind : {0, 1}) {
        const char *db = kind == 0 ? "SQLite" : "MariaDB";
        if (const auto e = erstesZeigen.find(kind); e != erstesZeigen.end())
            std::printf("%s, ZeigeSchuelerListe with one paint: %.3f s for %d students (aim under 0.2 s)\n",
                        db, e->second.first, e->second.second);
        const std::string arg = "/" + std::to_string(kind) + "/real_time";
        const double liste = reporter.time("BM_SchuelerListe_Zeigen" + arg),
                     select = reporter.time("BM_SchuelerListe_Select" + arg);
        if (liste > 0 && select > 0)
            std::printf("%s, ZeigeSchuelerListe %.1f ms, bare SELECT %.1f ms, ratio %.2f (goal at most 2)\n",
                        db, liste, select, liste / select);
    }
    // The figures measured by turns: each side's fastest pass makes the ratio; the spread follows.
    if (const MarkierenMessung *m = markierenMessung(); m && m->zeiten.gemessen()) {
        std::printf(
            "marking all and AusgewaehlteSchueler %.1f ms, bare SELECT of the IDs %.1f ms, ratio %.2f "
            "(goal at most 3)\n",
            ImWechsel::schnellste(m->zeiten.a), ImWechsel::schnellste(m->zeiten.b), m->zeiten.quotient());
        std::printf("  by turns: marking %s, bare %s; marking %s, bare %s\n",
                    ImWechsel::text(m->zeiten.a).c_str(), ImWechsel::text(m->zeiten.b).c_str(),
                    m->zeiten.wandUndCpuA().c_str(), m->zeiten.wandUndCpuB().c_str());
    }
    for (int kind : {0, 1}) {
        if (const auto n = notenMessungen.find(kind);
            n != notenMessungen.end() && n->second.zeiten.gemessen()) {
            const SeitenMessung &m = n->second;
            const double blaettern = ImWechsel::schnellste(m.zeiten.a),
                         noten = ImWechsel::schnellste(m.zeiten.b),
                         daten = ImWechsel::schnellste(m.teile.daten);
            std::printf(
                "%s, 1,000 students with the grade page: %.1f ms in all, %.2f ms a student (goal under "
                "30), its data %.1f ms, bare SELECT of the same sections and grades %.1f ms, ratio %.2f "
                "(goal at most 3)\n",
                datenbank(kind), blaettern, blaettern / m.schueler, daten, noten, daten / noten);
            seitenSpanne(m);
        }
        for (const char *seite : {"Abitur", "BK"}) {
            const auto p = pruefMessungen[kind].find(seite);
            if (p == pruefMessungen[kind].end() || !p->second.zeiten.gemessen())
                continue;
            const SeitenMessung &m = p->second;
            const double mit = ImWechsel::schnellste(m.zeiten.a), ohne = ImWechsel::schnellste(m.zeiten.b),
                         daten = ImWechsel::schnellste(m.teile.daten);
            std::printf("%s, up to %d students with the %s page %.1f ms, bare SQL of their rows %.1f ms, "
                        "ratio %.2f; its data %.1f ms, ratio %.2f (goal at most 3)\n",
                        datenbank(kind), kPruefSchueler, seite, mit, ohne, mit / ohne, daten, daten / ohne);
            seitenSpanne(m);
        }
    }
    for (int kind : {0, 1})
        for (const auto &[seite, ms] : wechselMs[kind])
            std::printf("%s, one student to the next on the card page %s (%d students): %.1f ms, painting "
                        "included (goal under %d ms); fastest of %d rounds, up to %.1f ms\n",
                        kind == 0 ? "SQLite" : "MariaDB", qPrintable(seite), kWechselSchule,
                        ImWechsel::schnellste(ms), kind == 0 ? 30 : 60, int(ms.size()),
                        ImWechsel::langsamste(ms));
    benchmark::Shutdown();
    schuleSchliessen();
    rest::FreeDM_REST();
    destroyTessilSettings();
    destroyPrimaryKeyManager();
    destroyTransactionHandler();
    util::RegDone(); // written now, while the settings folder is still there
    return 0;
}
