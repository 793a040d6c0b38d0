#include "platform/report/renderer.h"

#include <QAbstractTextDocumentLayout>
#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPicture>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSvgRenderer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <map>
#include <optional>
#include <vector>

#include "formula/functionregistry.h"
#include "formula/parser.h"
#include "formula/parsererrors.h"
#include "formula/variables.h"
#include "platform/report/componentclasses.h"
#include "platform/report/datasession.h"
#include "platform/report/pipeline.h"
#include "platform/richtext/rtf.h"

namespace report {

namespace {

// Thrown inside a run only; run() turns it into the error message.
struct RenderError
{
    QString message;
    bool cancelled = false; // by the user: no message
};

QString bandName(BandKind kind)
{
    switch (kind) {
    case BandKind::Title:
        return QStringLiteral("Titel");
    case BandKind::PageHeader:
        return QStringLiteral("Seitenkopf");
    case BandKind::GroupHeader:
        return QStringLiteral("Gruppenkopf");
    case BandKind::Detail:
        return QStringLiteral("Detail");
    case BandKind::GroupFooter:
        return QStringLiteral("Gruppenfuß");
    case BandKind::PageFooter:
        return QStringLiteral("Seitenfuß");
    case BandKind::Summary:
        return QStringLiteral("Zusammenfassung");
    }
    return {};
}

QString componentLabel(const Component &c, const Band &band)
{
    return QStringLiteral("Komponente \"%1\" im Band \"%2\"").arg(c.name, bandName(band.kind));
}

QString displayText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    case QMetaType::Double:
    case QMetaType::Float:
        return QLocale(QLocale::German).toString(v.toDouble(), 'g', 12);
    default:
        return v.toString();
    }
}

formula::Variant toScript(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return formula::Variant();
    case QMetaType::Bool:
        return formula::Variant(v.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
        return formula::Variant(qint32(v.toInt()));
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Double:
    case QMetaType::Float:
        return formula::Variant(v.toDouble());
    default:
        return v.isNull() ? formula::Variant() : formula::Variant(displayText(v));
    }
}

Qt::Alignment horizontal(Alignment a)
{
    switch (a) {
    case Alignment::Center:
        return Qt::AlignHCenter;
    case Alignment::Right:
        return Qt::AlignRight;
    case Alignment::Justify:
        return Qt::AlignJustify;
    case Alignment::Left:
        break;
    }
    return Qt::AlignLeft;
}

bool usesPageCount(const ReportBody &body)
{
    for (const Band &b : body.bands) {
        for (const Component &c : b.components) {
            if (c.kind == ComponentKind::PageCount || (c.subreport && usesPageCount(*c.subreport)))
                return true;
        }
    }
    return false;
}

void collectPipelines(const ReportBody &body, QStringList &out)
{
    if (!body.pipeline.isEmpty() && !out.contains(body.pipeline, Qt::CaseInsensitive))
        out.append(body.pipeline);
    for (const Band &b : body.bands) {
        for (const Component &c : b.components) {
            if (!c.pipeline.isEmpty() && !out.contains(c.pipeline, Qt::CaseInsensitive))
                out.append(c.pipeline);
            if (c.subreport)
                collectPipelines(*c.subreport, out);
        }
    }
}

// The run's template owns its subreports, so that changes made through layout() stay in the run.
void ownSubreports(ReportBody &body)
{
    for (Band &band : body.bands) {
        for (Component &c : band.components) {
            if (c.subreport) {
                c.subreport = std::make_shared<ReportBody>(*c.subreport);
                ownSubreports(*c.subreport);
            }
        }
    }
}

} // namespace

struct Renderer::Impl
{
    Renderer *owner = nullptr;
    Template tpl;
    QString name;
    QString templatePath;
    QList<Pipeline *> pipelines;
    QList<Pipeline *> openedByRun; // closed again when the run ends
    std::unique_ptr<formula::TEPRegFuncs> funcs;
    // The template's own data views, made once per renderer by the registered data session.
    std::unique_ptr<DataSession> session;
    std::vector<std::unique_ptr<QueryDataView>> views;

    // Scripts compiled once per run, by the text they come from.
    std::map<const QString *, std::unique_ptr<formula::TExParser>> scripts;
    std::map<QString, formula::Variant> globals; // lower-case name -> value
    std::map<QString, QString> globalNames;      // lower-case name -> name as written
    // The values the global script left: its questions are asked once per run, the second pass
    // (page count) starts again from these.
    std::map<QString, formula::Variant> globalsAfterScript;

    // Per pass.
    QList<RenderedFile> files;
    std::vector<int> pageCounts; // of the previous pass, per file
    bool fileOpen = false;
    QString pendingFileName;
    std::unique_ptr<QPicture> picture;
    QPicture measure; // lays texts out at the pages' resolution, outlives every page
    std::unique_ptr<QPainter> painter;
    int pageNo = 0;
    double cursorY = 0;    // mm from the paper's top
    double contentTop = 0; // below the page header
    double xOffset = 0;    // mm: subreports print shifted
    // While a page header or footer prints its subreports: they stay on the page being made.
    int fixedDepth = 0;
    // Values of pipelines at the last record of a group: the break is seen only after the
    // pipeline moved on (and its details with it), so footers read these.
    using Snapshot = std::map<Pipeline *, QVariantMap>;
    struct Level
    {
        const ReportBody *body;
        Pipeline *pipeline;
        // While group footers print, and while the page before a group break ends.
        const Snapshot *previous = nullptr;
    };
    std::vector<Level> levels;
    // While a page header or footer draws, the levels between the main body and the band's own
    // subreports are hidden: the page belongs to the main body, wherever inside a sublist it broke.
    size_t hiddenFrom = 0, hiddenTo = 0;
    bool hidden(size_t level) const { return level >= hiddenFrom && level < hiddenTo; }
    // The main body's last record, for its summary and its last page footer.
    Snapshot closing;
    bool closingActive = false;
    QString error;
    bool cancelled = false;
    int passCount = 0;
    int passesExpected = 1;
    double dpi = 96;

    double toL(double mm) const { return mm * dpi / 25.4; }
    double fromL(double l) const { return l * 25.4 / dpi; }
    QSizeF pageSize() const { return tpl.page.size(); }
    double bottomLimit() const
    {
        const Band *footer = tpl.body.band(BandKind::PageFooter);
        return pageSize().height() - tpl.page.margins.bottom() -
               (footer && footer->visible ? footer->height : 0);
    }

    [[noreturn]] void fail(const QString &what)
    {
        throw RenderError{QStringLiteral("Berichtsvorlage \"%1\": %2").arg(name, what)};
    }

    Pipeline *find(const QString &userName) const
    {
        for (Pipeline *p : pipelines) {
            if (p->userName().compare(userName, Qt::CaseInsensitive) == 0)
                return p;
        }
        return nullptr;
    }

    void createDataViews()
    {
        if (!views.empty() || tpl.dataViews.isEmpty())
            return;
        for (const DataView &v : std::as_const(tpl.dataViews)) {
            if (find(v.name))
                fail(
                    QStringLiteral("Datensicht \"%1\": der Name gehört schon einer Datenquelle des Programms")
                        .arg(v.name));
        }
        if (!session)
            session = createSession();
        if (!session)
            fail(QStringLiteral("Datensicht \"%1\": keine Datenverbindung für Datensichten angemeldet")
                     .arg(tpl.dataViews.first().name));
        for (const DataView &v : std::as_const(tpl.dataViews)) {
            QString why;
            std::unique_ptr<QueryDataView> view = session->CreateDataView(v, &why);
            if (view)
                view->Init();
            if (!view || !view->pipeline()) {
                views.clear();
                fail(why.isEmpty() ? QStringLiteral("Datensicht \"%1\" lässt sich nicht anlegen").arg(v.name)
                                   : why);
            }
            views.push_back(std::move(view));
        }
        for (const auto &view : views)
            pipelines.append(view->pipeline());
    }

    Pipeline *need(const QString &userName)
    {
        Pipeline *p = find(userName);
        if (!p)
            fail(QStringLiteral("Pipeline \"%1\" fehlt").arg(userName));
        if (!p->isOpen()) {
            if (!p->open()) {
                if (p->openCancelled())
                    throw RenderError{QString(), true};
                const QString why = p->openError();
                fail(QStringLiteral("Pipeline \"%1\" lässt sich nicht öffnen").arg(userName) +
                     (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
            }
            openedByRun.append(p);
        }
        return p;
    }

    // --- registered component classes

    // Starts the classes of a body at the start of the main report; parts they load are started
    // in turn, at most kMaxLoadedParts deep.
    void startClasses(ReportBody &body, const QStringList &chain)
    {
        for (Band &band : body.bands) {
            for (Component &c : band.components) {
                std::optional<ComponentClass> cls;
                if (!c.className.isEmpty())
                    cls = findComponentClass(c.className);
                if (cls && cls->startOfReport) {
                    const QString loaded = cls->startOfReport(c, {band.kind, templatePath, chain});
                    if (!c.subreport || loaded.isEmpty())
                        continue;
                    if (chain.size() > kMaxLoadedParts || chain.contains(loaded)) {
                        c.subreport.reset(); // the class let a loop through: never follow it
                        continue;
                    }
                    startClasses(*c.subreport, chain + QStringList{loaded});
                } else if (c.subreport) {
                    startClasses(*c.subreport, chain);
                }
            }
        }
    }

    int absolutePage() const
    {
        int n = pageNo;
        for (qsizetype i = 0; i + 1 < files.size(); ++i)
            n += files[i].document.pageCount();
        return n;
    }

    // --- scripts

    formula::TExParser &script(const QString &text)
    {
        auto it = scripts.find(&text);
        if (it != scripts.end())
            return *it->second;
        auto parser = std::make_unique<formula::TExParser>();
        parser->SetRegFuncs(funcs.get());
        parser->OnVariable = [this](formula::TCustomParser *, const QString &var) { return variable(var); };
        // Known names before compiling, so that they are variables of the script, not asked names.
        parser->SetVariable(QStringLiteral("Visible"), formula::Variant(true));
        parser->SetVariable(QStringLiteral("Text"), formula::Variant(QString()));
        for (const auto &[key, value] : globals)
            parser->SetVariable(globalNames[key], value);
        parser->SetExpr(text);
        return *scripts.emplace(&text, std::move(parser)).first->second;
    }

    static bool lookUp(const Snapshot &snapshot, Pipeline *p, const QString &field, QVariant &out)
    {
        const auto it = snapshot.find(p);
        if (it == snapshot.end())
            return false;
        out = {};
        for (auto v = it->second.begin(); v != it->second.end(); ++v) {
            if (v.key().compare(field, Qt::CaseInsensitive) == 0) {
                out = v.value();
                break;
            }
        }
        return true;
    }

    QVariant valueOf(Pipeline *p, const QString &field) const
    {
        QVariant v;
        for (size_t i = levels.size(); i-- > 0;) {
            if (!hidden(i) && levels[i].previous && lookUp(*levels[i].previous, p, field, v))
                return v;
        }
        if (closingActive && lookUp(closing, p, field, v))
            return v;
        return p->value(field);
    }

    // The pipelines a body's footers read besides its own: those named in its group footers
    // and, for the main body, in the page footer.
    QList<Pipeline *> footerPipelines(const ReportBody &body, bool isMain) const
    {
        QList<Pipeline *> out;
        auto collect = [&](const Band *band) {
            if (!band)
                return;
            for (const Component &c : band->components) {
                Pipeline *q = c.pipeline.isEmpty() ? nullptr : find(c.pipeline);
                if (q && !out.contains(q))
                    out.append(q);
            }
        };
        for (const Band &band : body.bands) {
            if (band.kind == BandKind::GroupFooter)
                collect(&band);
        }
        if (isMain)
            collect(tpl.body.band(BandKind::PageFooter));
        return out;
    }

    void printFooters(const ReportBody &body, int from)
    {
        for (int g = int(body.groups.size()) - 1; g >= from; --g)
            printBand(body.band(BandKind::GroupFooter, g));
    }

    static void capture(Snapshot &snapshot, Pipeline *p)
    {
        // One that opens only when a footer first reads it has nothing to keep yet.
        if (!p->isOpen()) {
            snapshot.erase(p);
            return;
        }
        QVariantMap &values = snapshot[p];
        values.clear();
        if (p->eof())
            return;
        for (const QString &field : p->fields())
            values.insert(field, p->value(field));
    }

    formula::Variant variable(const QString &var)
    {
        for (size_t i = levels.size(); i-- > 0;) {
            if (!hidden(i) && levels[i].pipeline && levels[i].pipeline->hasField(var))
                return toScript(valueOf(levels[i].pipeline, var));
        }
        // The last page footer prints after the walk: the main pipeline's last record.
        if (levels.empty() && !tpl.body.pipeline.isEmpty()) {
            if (Pipeline *p = find(tpl.body.pipeline); p && p->hasField(var))
                return toScript(valueOf(p, var));
        }
        if (owner->onHostVariable) {
            formula::Variant value;
            if (owner->onHostVariable(var, value))
                return value;
        }
        // A function named without its parentheses reads as a name here: say how to call it.
        if (funcs && funcs->RegFuncs().Find(var))
            throw formula::Exception(
                QStringLiteral("Unbekannter Name: %1 (eine Funktion wird mit Klammern aufgerufen: %1())")
                    .arg(var));
        throw formula::Exception(QStringLiteral("Unbekannter Name: %1").arg(var));
    }

    // Runs a script with the given Visible and Text; returns its result and updates both.
    formula::Variant runScript(const QString &text, const QString &where, bool *visible = nullptr,
                               QString *shown = nullptr)
    {
        try {
            formula::TExParser &p = script(text);
            p.SetVariable(QStringLiteral("Visible"), formula::Variant(visible ? *visible : true));
            p.SetVariable(QStringLiteral("Text"), formula::Variant(shown ? *shown : QString()));
            for (const auto &[key, value] : globals)
                p.SetVariable(globalNames[key], value);
            const formula::Variant result = p.F();
            for (auto &[key, value] : globals)
                value = p.GetVariable(globalNames[key]);
            if (visible)
                *visible = p.GetVariable(QStringLiteral("Visible")).toBool();
            if (shown)
                *shown = p.GetVariable(QStringLiteral("Text")).toString();
            return result;
        } catch (const formula::Exception &e) {
            throw RenderError{QStringLiteral("Fehler im Skript der Berichtsvorlage \"%1\", %2: %3")
                                  .arg(name, where, e.message())};
        }
    }

    void runGlobalScript()
    {
        globals.clear();
        globalNames.clear();
        scripts.clear();
        if (tpl.globalScript.trimmed().isEmpty())
            return;
        // The names the global script assigns become the template's variables: made variables of
        // the parser before compiling, they keep their values after the run.
        static const QRegularExpression assigned(QStringLiteral("([A-Za-z_][A-Za-z0-9_]*)\\s*:="));
        formula::TExParser p;
        p.SetRegFuncs(funcs.get());
        p.OnVariable = [this](formula::TCustomParser *, const QString &var) { return variable(var); };
        QStringList names;
        for (auto it = assigned.globalMatch(tpl.globalScript); it.hasNext();) {
            const QString var = it.next().captured(1);
            if (!names.contains(var, Qt::CaseInsensitive) &&
                var.compare(QStringLiteral("RESULT"), Qt::CaseInsensitive))
                names.append(var);
        }
        try {
            for (const QString &var : names)
                p.SetVariable(var, formula::Variant());
            p.SetExpr(tpl.globalScript);
            p.F();
        } catch (const formula::Exception &e) {
            throw RenderError{
                QStringLiteral("Fehler im Skript der Berichtsvorlage \"%1\", globales Skript: %2")
                    .arg(name, e.message())};
        }
        for (const QString &var : names) {
            globals[var.toLower()] = p.GetVariable(var);
            globalNames[var.toLower()] = var;
        }
    }

    // --- files and pages

    void startFile()
    {
        RenderedFile f;
        f.fileName = pendingFileName;
        f.document.title = name;
        files.append(f);
        pendingFileName.clear();
        fileOpen = true;
        pageNo = 0;
    }

    void endFile()
    {
        if (painter)
            finishPage();
        fileOpen = false;
    }

    void ensurePage()
    {
        if (painter)
            return;
        if (!fileOpen)
            startFile();
        picture = std::make_unique<QPicture>();
        dpi = picture->logicalDpiY();
        painter = std::make_unique<QPainter>(picture.get());
        // Drawing in the picture's own pixels keeps fonts and text layout at its resolution; the
        // scale makes the recorded units tenths of millimetres.
        const double k = 25.4 * kUnitsPerMm / dpi;
        painter->scale(k, k);
        ++pageNo;
        cursorY = tpl.page.margins.top();
        if (const Band *header = tpl.body.band(BandKind::PageHeader))
            drawBand(*header, cursorY, header->height, tpl.page.margins.left());
        contentTop = cursorY;
    }

    void finishPage()
    {
        if (!painter)
            return;
        if (const Band *footer = tpl.body.band(BandKind::PageFooter)) {
            double y = pageSize().height() - tpl.page.margins.bottom() - footer->height;
            drawBand(*footer, y, footer->height, tpl.page.margins.left());
        }
        painter->end();
        painter.reset();
        const QSizeF size = pageSize();
        picture->setBoundingRect(
            QRect(0, 0, qRound(size.width() * kUnitsPerMm), qRound(size.height() * kUnitsPerMm)));
        files.last().document.pages.append(RenderedPage{size, *picture});
        picture.reset();
    }

    int pageCountOfFile() const
    {
        const size_t file = size_t(files.size() - 1);
        return file < pageCounts.size() ? pageCounts[file] : pageNo;
    }

    // --- bands

    // Height of a component's text laid out to its width, in mm.
    std::unique_ptr<QTextDocument> textDocument(const Component &c, const QString &text)
    {
        auto doc = std::make_unique<QTextDocument>();
        doc->documentLayout()->setPaintDevice(&measure);
        doc->setDocumentMargin(0);
        doc->setDefaultFont(makeFont(c.font));
        QTextOption opt;
        opt.setAlignment(horizontal(c.alignment));
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        doc->setDefaultTextOption(opt);
        if (c.kind == ComponentKind::RichText && richtext::looksLikeRtf(text))
            richtext::rtfToDocument(text, doc.get());
        else
            doc->setPlainText(text);
        doc->setTextWidth(toL(c.width));
        return doc;
    }

    Pipeline *fieldPipeline(const Component &c, const Band &band)
    {
        Pipeline *p = nullptr;
        if (!c.pipeline.isEmpty())
            p = need(c.pipeline);
        else if (!levels.empty())
            p = levels[hidden(levels.size() - 1) ? 0 : levels.size() - 1].pipeline;
        else if (!tpl.body.pipeline.isEmpty())
            p = need(tpl.body.pipeline); // the last page footer, after the walk
        if (!p)
            fail(QStringLiteral("%1 hat keine Pipeline").arg(componentLabel(c, band)));
        if (!p->hasField(c.field))
            fail(QStringLiteral("Feld \"%1\" fehlt in der Pipeline \"%2\" (%3)")
                     .arg(c.field, p->userName(), componentLabel(c, band)));
        return p;
    }

    QVariant fieldValue(const Component &c, const Band &band)
    {
        return valueOf(fieldPipeline(c, band), c.field);
    }

    // The text a component shows, after its script.
    QString componentText(const Component &c, const Band &band, bool &visible)
    {
        QString text;
        switch (c.kind) {
        case ComponentKind::Label:
        case ComponentKind::UserObject:
            text = c.text;
            break;
        case ComponentKind::DataField:
            text = displayText(fieldValue(c, band));
            break;
        case ComponentKind::Memo:
        case ComponentKind::RichText:
            text = c.field.isEmpty() ? c.text : fieldValue(c, band).toString();
            break;
        case ComponentKind::Expression:
            text = runScript(c.text, componentLabel(c, band)).toString();
            break;
        case ComponentKind::PageNumber:
            text = QString::number(pageNo);
            break;
        case ComponentKind::PageCount:
            text = QString::number(pageCountOfFile());
            break;
        default:
            break;
        }
        if (!c.onPrint.trimmed().isEmpty())
            runScript(c.onPrint, componentLabel(c, band), &visible, &text);
        return text;
    }

    struct Prepared
    {
        const Component *component;
        QString text;
        std::unique_ptr<QTextDocument> doc;
        double height; // mm
    };

    // Evaluates the band's components and its height; false when the band does not print.
    bool prepare(const Band &band, std::vector<Prepared> &out, double &height)
    {
        bool bandVisible = band.visible;
        if (bandVisible && !band.beforePrint.trimmed().isEmpty())
            runScript(band.beforePrint, QStringLiteral("Band \"%1\"").arg(bandName(band.kind)), &bandVisible);
        // A record skipped by a script prints no detail band.
        if (band.kind == BandKind::Detail && !levels.empty() && levels.back().pipeline &&
            levels.back().pipeline->skipRequested())
            bandVisible = false;
        if (!bandVisible)
            return false;
        height = band.height;
        for (const Component &c : band.components) {
            if (c.kind == ComponentKind::Subreport)
                continue;
            bool visible = c.visible;
            Prepared p{&c, componentText(c, band, visible), nullptr, c.height};
            if (!visible)
                continue;
            if (c.kind == ComponentKind::Memo || c.kind == ComponentKind::RichText ||
                c.kind == ComponentKind::UserObject) {
                p.doc = textDocument(c, p.text);
                if (c.stretch)
                    p.height = std::max(c.height, fromL(p.doc->size().height()));
            }
            if (band.stretch)
                height = std::max(height, c.y + p.height);
            out.push_back(std::move(p));
        }
        // A component's script may ask the same.
        if (band.kind == BandKind::Detail && !levels.empty() && levels.back().pipeline &&
            levels.back().pipeline->skipRequested())
            return false;
        return true;
    }

    void drawImage(const QRectF &rect, const QVariant &value)
    {
        if (value.isNull())
            return;
        const QByteArray bytes =
            value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
        if (bytes.contains("<svg") || bytes.toLower().contains("<svg")) {
            QSvgRenderer svg(bytes);
            if (svg.isValid()) {
                QSizeF s = svg.defaultSize();
                s.scale(rect.size(), Qt::KeepAspectRatio);
                svg.render(painter.get(), QRectF(rect.topLeft(), s));
            }
            return;
        }
        const auto decoded =
            QByteArray::fromBase64Encoding(bytes.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
        QImage image;
        if (decoded && image.loadFromData(*decoded)) {
            QSizeF s = image.size();
            s.scale(rect.size(), Qt::KeepAspectRatio);
            painter->drawImage(QRectF(rect.topLeft(), s), image);
        }
    }

    // slice: the part of the page (mm from the paper's top) that a band cut over pages shows here;
    // text lines outside it are left out, not only hidden.
    void drawPrepared(const Band &band, Prepared &p, double top, double left,
                      std::optional<std::pair<double, double>> slice = std::nullopt)
    {
        const Component &c = *p.component;
        const QRectF rect(toL(left + c.x), toL(top + c.y), toL(c.width), toL(p.height));
        // Read before the painter's state is saved: a missing field ends the run here.
        const QVariant image = c.kind == ComponentKind::DbImage ? fieldValue(c, band) : QVariant();
        painter->save();
        switch (c.kind) {
        case ComponentKind::Line: {
            QPen pen(Qt::black, toL(c.lineWidth));
            painter->setPen(pen);
            if (c.vertical)
                painter->drawLine(rect.topLeft(), QPointF(rect.left(), rect.bottom()));
            else
                painter->drawLine(rect.topLeft(), QPointF(rect.right(), rect.top()));
            break;
        }
        case ComponentKind::Box:
            painter->setPen(QPen(Qt::black, toL(c.lineWidth)));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(rect);
            break;
        case ComponentKind::DbImage:
            drawImage(rect, image);
            break;
        default:
            if (p.doc) {
                QRectF shown(QPointF(0, 0), rect.size());
                if (slice) {
                    // a line that ends or begins exactly at a cut belongs to one side only
                    const double margin = 0.05;
                    shown &= QRectF(0, toL(slice->first + margin) - rect.top(), rect.width(),
                                    toL(slice->second - slice->first - 2 * margin));
                }
                painter->translate(rect.topLeft());
                if (!shown.isEmpty())
                    p.doc->drawContents(painter.get(), shown);
            } else {
                painter->setFont(makeFont(c.font));
                painter->setPen(Qt::black);
                painter->drawText(rect, int(horizontal(c.alignment) | Qt::AlignTop), p.text);
            }
            break;
        }
        painter->restore();
    }

    // A page header or footer: drawn where it stands, its subreports below their places on the same
    // page; a header grows with them, so that the page's flow starts below.
    void drawBand(const Band &band, double &y, double height, double left)
    {
        const size_t savedFrom = hiddenFrom, savedTo = hiddenTo;
        hiddenFrom = 1;
        hiddenTo = levels.size();
        const auto restore = qScopeGuard([&] {
            hiddenFrom = savedFrom;
            hiddenTo = savedTo;
        });
        std::vector<Prepared> prepared;
        double h = height;
        if (!prepare(band, prepared, h))
            return;
        const double top = y;
        for (Prepared &p : prepared)
            drawPrepared(band, p, top, left);
        double bottom = top + h;
        const double savedCursor = cursorY, savedOffset = xOffset;
        xOffset = 0;
        ++fixedDepth;
        BandEnds ends = endsOf(prepared, top, pageNo);
        for (const Component &c : band.components) {
            if (c.kind != ComponentKind::Subreport || !c.visible || !c.subreport)
                continue;
            cursorY = shiftedTop(c, band, ends).value_or(top + c.y);
            printSubreport(c);
            ends[c.name.toLower()] = {pageNo, cursorY};
            bottom = std::max(bottom, cursorY);
        }
        --fixedDepth;
        xOffset = savedOffset;
        cursorY = savedCursor;
        y = bottom;
    }

    // Where the named components of a band ended (page, mm from the paper's top), for the
    // subreports that shift relative to one of them.
    using BandEnds = std::map<QString, std::pair<int, double>>;

    static BandEnds endsOf(const std::vector<Prepared> &prepared, double top, int page)
    {
        BandEnds ends;
        for (const Prepared &p : prepared) {
            if (!p.component->name.isEmpty())
                ends[p.component->name.toLower()] = {page, top + p.component->y + p.height};
        }
        return ends;
    }

    // A subreport with ShiftRelativeTo keeps its designed distance below that component as it
    // printed (stretched, or a subreport that grew); nothing when the component did not end on
    // this page.
    std::optional<double> shiftedTop(const Component &c, const Band &band, const BandEnds &ends) const
    {
        const QString relative = c.property(QStringLiteral("shiftRelativeTo")).trimmed();
        if (relative.isEmpty())
            return std::nullopt;
        const auto end = ends.find(relative.toLower());
        if (end == ends.end() || end->second.first != pageNo)
            return std::nullopt;
        for (const Component &r : band.components) {
            if (r.name.compare(relative, Qt::CaseInsensitive) == 0)
                return end->second.second + std::max(0.0, c.y - (r.y + r.height));
        }
        return std::nullopt;
    }

    static bool isOn(const QString &flag)
    {
        const QString v = flag.trimmed();
        return v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || v == QLatin1String("1");
    }

    // Prints a subreport from cursorY on; with ParentWidth it spans its parent from the left edge.
    void printSubreport(const Component &c)
    {
        if (!c.className.isEmpty()) {
            if (const std::optional<ComponentClass> cls = findComponentClass(c.className);
                cls && cls->beforePrint)
                cls->beforePrint(c, {absolutePage()});
        }
        const double saved = xOffset;
        if (!isOn(c.property(QStringLiteral("parentWidth"))))
            xOffset += c.x;
        printBody(*c.subreport, false);
        xOffset = saved;
    }

    static void renumber(std::vector<Prepared> &prepared, int page, int count)
    {
        // Scripts ran once; only the page numbers change with the page.
        for (Prepared &p : prepared) {
            if (p.component->kind == ComponentKind::PageNumber)
                p.text = QString::number(page);
            else if (p.component->kind == ComponentKind::PageCount)
                p.text = QString::number(count);
        }
    }

    void breakPage(std::vector<Prepared> &prepared)
    {
        finishPage();
        ensurePage();
        renumber(prepared, pageNo, pageCountOfFile());
    }

    // The height (from the band's top) at which a band taller than the room left is cut: no text
    // line, field or picture is cut through while one begins below `from`.
    static double cutBelow(const std::vector<Prepared> &prepared, double from, double limit, double dpi)
    {
        double cut = limit;
        for (bool moved = true; moved;) {
            moved = false;
            for (const Prepared &p : prepared) {
                const Component &c = *p.component;
                const double top = c.y, bottom = c.y + p.height;
                if (bottom <= cut + 1e-6 || top >= cut - 1e-6 || c.kind == ComponentKind::Line ||
                    c.kind == ComponentKind::Box)
                    continue;
                double keep = top;
                if (p.doc) {
                    // the top of the first line that does not fit
                    keep = cut;
                    const auto *layout = p.doc->documentLayout();
                    for (QTextBlock b = p.doc->begin(); b.isValid(); b = b.next()) {
                        const QRectF r = layout->blockBoundingRect(b);
                        const QTextLayout *tl = b.layout();
                        for (int i = 0; tl && i < tl->lineCount(); ++i) {
                            const QTextLine line = tl->lineAt(i);
                            const double lineTop = top + (r.top() + line.y()) * 25.4 / dpi;
                            const double lineBottom = lineTop + line.height() * 25.4 / dpi;
                            if (lineBottom > cut + 1e-6 && lineTop < keep)
                                keep = lineTop;
                        }
                    }
                }
                if (keep > from + 1e-6 && keep < cut - 1e-6) {
                    cut = keep;
                    moved = true;
                }
            }
        }
        return cut;
    }

    // Draws the part [from, to) of a band at cursorY.
    void drawSlice(const Band &band, std::vector<Prepared> &prepared, double from, double to, double left)
    {
        painter->save();
        painter->setClipRect(QRectF(0, toL(cursorY), toL(pageSize().width()), toL(to - from)));
        for (Prepared &p : prepared) {
            if (p.component->y + p.height > from + 1e-6 && p.component->y < to - 1e-6)
                drawPrepared(band, p, cursorY - from, left, std::make_pair(cursorY, cursorY + to - from));
        }
        painter->restore();
    }

    // A band taller than the room left on the page goes on over as many pages as it needs,
    // cut between lines; it ends with cursorY below its last part.
    void printSplit(const Band &band, std::vector<Prepared> &prepared, double h, double left)
    {
        double from = 0;
        for (;;) {
            const double room = bottomLimit() - cursorY;
            if (h - from <= room + 1e-6) {
                drawSlice(band, prepared, from, h, left);
                cursorY += h - from;
                return;
            }
            const bool freshPage = cursorY <= contentTop + 1e-6;
            if (room <= 1e-6 && freshPage)
                fail(QStringLiteral("Seitenkopf und Seitenfuß lassen keinen Platz für das Band \"%1\"")
                         .arg(bandName(band.kind)));
            double cut = cutBelow(prepared, from, from + room, dpi);
            if (cut <= from + 1e-6) {
                if (!freshPage) {
                    breakPage(prepared);
                    continue;
                }
                cut = from + room; // one line taller than a page
            }
            drawSlice(band, prepared, from, cut, left);
            breakPage(prepared);
            from = cut;
        }
    }

    // A band of the flow: breaks the page when it does not fit, goes on over pages when it is
    // taller than a page, then prints its subreports. In a page header or footer it stays put.
    void printBand(const Band *band)
    {
        if (!band)
            return;
        if (fixedDepth == 0)
            ensurePage();
        std::vector<Prepared> prepared;
        double h = 0;
        if (!prepare(*band, prepared, h))
            return;
        const double left = tpl.page.margins.left() + xOffset;
        const bool fits = fixedDepth > 0 || cursorY + h <= bottomLimit() + 1e-6;
        if (!fits && cursorY > contentTop + 1e-6 && h <= bottomLimit() - contentTop + 1e-6)
            breakPage(prepared);
        const double top = cursorY;
        const int page = pageNo;
        BandEnds ends;
        if (fixedDepth == 0 && cursorY + h > bottomLimit() + 1e-6) {
            printSplit(*band, prepared, h, left);
        } else {
            for (Prepared &p : prepared)
                drawPrepared(*band, p, top, left);
            cursorY = top + h;
            ends = endsOf(prepared, top, page);
        }
        for (const Component &c : band->components) {
            if (c.kind != ComponentKind::Subreport || !c.visible || !c.subreport)
                continue;
            if (const std::optional<double> shifted = shiftedTop(c, *band, ends))
                cursorY = *shifted;
            else if (pageNo == page)
                cursorY = top + c.y;
            printSubreport(c);
            ends[c.name.toLower()] = {pageNo, cursorY};
            if (pageNo == page)
                cursorY = std::max(cursorY, top + h);
        }
    }

    void newFile(const Group &group)
    {
        if (fileOpen)
            endFile();
        QString fileName = QStringLiteral("%1_%2").arg(name).arg(files.size() + 1);
        if (owner->onNewGroupFile)
            owner->onNewGroupFile(group, int(files.size()), fileName);
        pendingFileName = fileName;
    }

    void newPage()
    {
        if (fixedDepth == 0 && painter && cursorY > contentTop + 1e-6)
            finishPage();
    }

    void printBody(const ReportBody &body, bool isMain)
    {
        Pipeline *p = body.pipeline.isEmpty() ? nullptr : need(body.pipeline);
        for (const Level &outer : levels) {
            // Reading it again from the first record would restart the outer walk for ever.
            if (p && outer.pipeline == p)
                fail(QStringLiteral("Unterbericht auf der Pipeline \"%1\" seines eigenen Berichts")
                         .arg(p->userName()));
        }
        if (p) {
            // A subreport is read from its first record each time it prints.
            p->first();
            if (p->eof() && p->skipWhenNoRecords)
                return;
        }
        levels.push_back({&body, p});
        const int groups = int(body.groups.size());
        int firstNewFile = -1;
        for (int g = 0; isMain && g < groups; ++g) {
            if (body.groups[g].newFile) {
                firstNewFile = g;
                break;
            }
        }
        if (p && !p->eof() && firstNewFile >= 0)
            newFile(body.groups[firstNewFile]);
        printBand(body.band(BandKind::Title));
        if (!p) {
            printBand(body.band(BandKind::Detail));
        } else {
            std::vector<QVariant> values(static_cast<size_t>(groups));
            Snapshot previous;
            // Only what a footer can show is kept: the own pipeline when there are groups or
            // the page footer shows it, and the pipelines the footers name.
            QList<Pipeline *> kept = footerPipelines(body, isMain);
            const Band *pageFooter = tpl.body.band(BandKind::PageFooter);
            if ((groups > 0 || (isMain && pageFooter && !pageFooter->components.isEmpty())) &&
                !kept.contains(p))
                kept.prepend(p);
            bool firstRecord = true;
            const int records = isMain && owner->onProgress ? p->recordCount() : -1;
            while (!p->eof()) {
                if (isMain && owner->onProgress &&
                    !owner->onProgress(passCount, passesExpected, p->recordNo(), records))
                    throw RenderError{QString(), true};
                int level = firstRecord ? 0 : -1;
                for (int g = 0; !firstRecord && g < groups; ++g) {
                    if (p->value(body.groups[g].breakField) != values[size_t(g)]) {
                        level = g;
                        break;
                    }
                }
                if (level >= 0 && groups > 0) {
                    // The closing group's footers, and the page footer when its page ends here,
                    // show that group's last record.
                    levels.back().previous = &previous;
                    if (!firstRecord)
                        printFooters(body, level);
                    for (int g = level; g < groups; ++g)
                        values[size_t(g)] = p->value(body.groups[g].breakField);
                    for (int g = level; !firstRecord && g < groups; ++g) {
                        if (isMain && body.groups[g].newFile) {
                            newFile(body.groups[g]);
                            break;
                        }
                        if (body.groups[g].newPage) {
                            newPage();
                            break;
                        }
                    }
                    levels.back().previous = nullptr;
                    for (int g = level; g < groups; ++g)
                        printBand(body.band(BandKind::GroupHeader, g));
                }
                printBand(body.band(BandKind::Detail));
                for (Pipeline *q : std::as_const(kept))
                    capture(previous, q);
                p->next();
                firstRecord = false;
            }
            if (!firstRecord) {
                levels.back().previous = &previous;
                if (groups > 0)
                    printFooters(body, 0);
                if (isMain) {
                    // Summary and last page footer come after the walk.
                    closing = previous;
                    closingActive = true;
                }
                levels.back().previous = nullptr;
            }
        }
        printBand(body.band(BandKind::Summary));
        levels.pop_back();
    }

    void pass()
    {
        files.clear();
        fileOpen = false;
        pendingFileName.clear();
        levels.clear();
        closing.clear();
        closingActive = false;
        dpi = measure.logicalDpiY();
        if (passCount == 0) {
            runGlobalScript();
            globalsAfterScript = globals;
        } else {
            scripts.clear();
            globals = globalsAfterScript;
        }
        printBody(tpl.body, true);
        if (fileOpen)
            endFile();
        if (files.isEmpty()) {
            // An empty run still shows one page with its page bands.
            ensurePage();
            endFile();
        }
        ++passCount;
    }
};

Renderer::Renderer(const Template &tpl, const QString &templateName) : d(std::make_unique<Impl>())
{
    d->owner = this;
    d->tpl = tpl;
    ownSubreports(d->tpl.body);
    d->name = templateName;
    d->funcs = std::make_unique<formula::TEPRegFuncs>(nullptr, formula::TEPRegFuncs::Profile::Restricted);
}

Renderer::~Renderer()
{
    d->scripts.clear();
    for (const auto &view : d->views)
        d->pipelines.removeAll(view->pipeline());
    d->views.clear();
}

void Renderer::addPipeline(Pipeline *pipeline)
{
    if (pipeline && !d->pipelines.contains(pipeline))
        d->pipelines.append(pipeline);
}

void Renderer::setTemplatePath(const QString &path)
{
    d->templatePath = path;
}

Pipeline *Renderer::pipeline(const QString &userName) const
{
    return d->find(userName);
}

Template &Renderer::layout()
{
    return d->tpl;
}

formula::TEPRegFuncs &Renderer::functions()
{
    return *d->funcs;
}

bool Renderer::run()
{
    d->error.clear();
    d->cancelled = false;
    d->files.clear();
    d->pageCounts.clear();
    d->passCount = 0;
    d->openedByRun.clear();
    try {
        QStringList chain;
        if (!d->templatePath.isEmpty()) {
            const QString own = QFileInfo(d->templatePath).canonicalFilePath();
            chain << (own.isEmpty() ? d->templatePath : own);
        } else {
            chain << QString(); // the main template, whose file is not known
        }
        d->startClasses(d->tpl.body, chain);
        if (onBeforeOpenPipelines)
            onBeforeOpenPipelines();
        d->createDataViews();
        QStringList used;
        collectPipelines(d->tpl.body, used);
        for (const QString &name : used)
            d->need(name);
        if (onBeforePrint)
            onBeforePrint();
        if (onStartFirstPass)
            onStartFirstPass();
        d->passesExpected = usesPageCount(d->tpl.body) ? 2 : 1;
        d->pass();
        if (d->passesExpected == 2) {
            for (const RenderedFile &f : d->files)
                d->pageCounts.push_back(f.document.pageCount());
            d->pass();
        }
    } catch (const RenderError &e) {
        d->error = e.message;
        d->cancelled = e.cancelled;
        d->painter.reset();
        d->picture.reset();
        d->files.clear();
        d->levels.clear();
    }
    for (Pipeline *p : std::as_const(d->openedByRun))
        p->close();
    d->openedByRun.clear();
    if (!d->error.isEmpty() || d->cancelled)
        return false;
    if (onPrintingComplete)
        onPrintingComplete();
    return true;
}

bool Renderer::cancelled() const
{
    return d->cancelled;
}

const QString &Renderer::errorMessage() const
{
    return d->error;
}

const QList<RenderedFile> &Renderer::files() const
{
    return d->files;
}

RenderedDocument Renderer::document() const
{
    RenderedDocument doc;
    doc.title = d->name;
    for (const RenderedFile &f : d->files)
        doc.pages += f.document.pages;
    return doc;
}

int Renderer::passes() const
{
    return d->passCount;
}

QFont makeFont(const FontStyle &style)
{
    QFont f(style.family);
    f.setPointSizeF(style.pointSize);
    f.setBold(style.bold);
    f.setItalic(style.italic);
    f.setUnderline(style.underline);
    return f;
}

} // namespace report
