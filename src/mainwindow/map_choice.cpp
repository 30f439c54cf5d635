// The main window's choice of map: the bundled maps and the user's own
// images, from the preview's menu or dropped on the window, loaded off the
// user-interface thread.
#include <QAction>
#include <QActionGroup>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <utility>

#include <sys/stat.h>

#include "fileio/file_io.h"
#include "layout/window_layout.h"
#include "mainwindow/form1.h"
#include "mapimport/map_image.h"

namespace quillon {

namespace {

// The file a drop carries: one local file, or "".
QString DroppedFile(const QMimeData *data) {
    if (!data || !data->hasUrls()) return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile()) return {};
    return urls.first().toLocalFile();
}

// The filter of the open dialog: every image type Qt reads.
QString ImageFilter() {
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats()) {
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    }
    return QCoreApplication::translate("Form1", "Map images (%1);;All files (*)")
        .arg(patterns.join(QLatin1Char(' ')));
}

constexpr int ProgressTickMs = 30;

// The bundled maps' names as the menu shows them, for the translations: the
// core names them in English.
[[maybe_unused]] constexpr const char *BundledMapNames[] = {
    QT_TRANSLATE_NOOP("BundledMaps", "Shaded relief"),
    QT_TRANSLATE_NOOP("BundledMaps", "Satellite"),
    QT_TRANSLATE_NOOP("BundledMaps", "City lights"),
};

// A bundled map's name in the user's language.
QString DisplayName(const BundledMap &map) {
    return QCoreApplication::translate("BundledMaps", map.displayName);
}

}  // namespace

std::string Form1::MapPath(const BundledMap &map) const {
    if (&map == &DefaultBundledMap()) return m_gridPath;
    const std::size_t slash = m_gridPath.rfind('/');
    return (slash == std::string::npos ? std::string() : m_gridPath.substr(0, slash + 1)) + map.fileName;
}

void Form1::AddMapSection() {
    m_mapGroup = new QActionGroup(this);
    int n = 0;
    for (const BundledMap &map : BundledMaps()) {
        ++n;
        QAction *action =
            NewMenuAction(DisplayName(map),
                          n <= 9 ? QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + n)) : QKeySequence(), true);
        m_mapGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, &map] { ChooseBundledMap(map); });
        mnuMaps.push_back(action);
    }
    m_ownImage = new QAction(this);
    m_ownImage->setCheckable(true);
    m_ownImage->setEnabled(false);
    m_mapGroup->addAction(m_ownImage);
    mnuOpenMap = NewMenuAction(tr("&Open map image…"), QKeySequence::Open, false);
    connect(mnuOpenMap, &QAction::triggered, this, [this] {
        const QString path = askMapImage();
        if (!path.isEmpty()) ChooseMapImage(path);
    });

    askMapImage = [this] {
        return QFileDialog::getOpenFileName(this, tr("Open map image"), QString(), ImageFilter());
    };
    showMessage = [](QMessageBox &box) { return box.exec(); };

    previewMenuSections.Add([this](QMenu &menu) {
        // The checks show the map in use; a bundled map whose file is not
        // installed cannot be chosen (the default one always can: without
        // its file the maps are black, as they always were).
        const WindowChoices &choices = session.Choices();
        int i = 0;
        for (const BundledMap &map : BundledMaps()) {
            QAction *action = mnuMaps[std::size_t(i++)];
            action->setChecked(!choices.imageFile &&
                               (choices.map == QString::fromUtf8(map.shortName) ||
                                (choices.map.isEmpty() && &map == &DefaultBundledMap())));
            action->setEnabled(&map == &DefaultBundledMap() ||
                               QFileInfo(QString::fromStdString(MapPath(map))).isFile());
            menu.addAction(action);
        }
        if (choices.imageFile) {
            // The name as it is: a "&" in it is no shortcut mark.
            m_ownImage->setText(
                QFileInfo(choices.map).fileName().replace(QLatin1Char('&'), QLatin1String("&&")));
            m_ownImage->setChecked(true);
            menu.addAction(m_ownImage);
        }
        menu.addAction(mnuOpenMap);
    });
    setAcceptDrops(true);

    m_loadTicker = new QTimer(this);
    m_loadTicker->setInterval(ProgressTickMs);
    connect(m_loadTicker, &QTimer::timeout, this, [this] { TickLoadProgress(); });
}

GridError Form1::LoadChosenMap() {
    const ThumbnailSize thumbnail{lThumbWidth, lThumbHeight};
    const WindowChoices &choices = session.Choices();
    if (choices.imageFile || !choices.map.isEmpty()) {
        GridError error;
        const BundledMap *bundled = choices.imageFile ? nullptr : FindBundledMap(choices.map.toStdString());
        const std::string path = bundled ? MapPath(*bundled) : QFile::encodeName(choices.map).toStdString();
        // Only a regular file (or a link to one) is read; anything else
        // there is named for what it is.
        struct stat st {};
        const bool present = ::stat(path.c_str(), &st) == 0;
        if (!present || (!choices.imageFile && !bundled)) {
            error.message = choices.map.toStdString() + ": no such map";
        } else if (!S_ISREG(st.st_mode)) {
            error.message = QFile::decodeName(path.c_str()).toStdString() + ": is " +
                            FileKindName(st.st_mode) + ", not a map";
        } else if (choices.imageFile) {
            error = ImportMapImage(path, worldGrid);
        } else {
            error = LoadWorldGrid(path, worldGrid, thumbnail);
        }
        if (!error) return {};
        // One line in the groove: what went wrong and what is shown instead.
        ShowNotice(tr("%1; showing %2 instead")
                       .arg(QString::fromStdString(error.message), DisplayName(DefaultBundledMap())));
        WindowChoices next = choices;
        next.map.clear();
        next.imageFile = false;
        session.SetChoices(next);  // stored
    }
    // Every size limit, the thumbnail's included, is checked on the file's
    // header before the cells are allocated.
    return LoadWorldGrid(m_gridPath, worldGrid, thumbnail);
}

void Form1::ChooseBundledMap(const BundledMap &map) {
    const std::string path = MapPath(map);
    const ThumbnailSize thumbnail{lThumbWidth, lThumbHeight};
    StartMapLoad([path, thumbnail](WorldGrid &grid,
                                   std::atomic<double> &) { return LoadWorldGrid(path, grid, thumbnail); },
                 [&map](WindowChoices &choices) {
                     choices.imageFile = false;
                     choices.map =
                         &map == &DefaultBundledMap() ? QString() : QString::fromUtf8(map.shortName);
                 });
}

void Form1::ChooseMapImage(const QString &path) {
    const std::string file = QFile::encodeName(path).toStdString();
    StartMapLoad(
        [file](WorldGrid &grid, std::atomic<double> &progress) {
            MapImageOptions options;
            options.progress = [&progress](std::int64_t done, std::int64_t total) {
                if (total > 0) progress = double(done) / double(total);
            };
            return ImportMapImage(file, grid, options);
        },
        [path](WindowChoices &choices) {
            choices.imageFile = true;
            choices.map = QFileInfo(path).absoluteFilePath();
        });
}

void Form1::StartMapLoad(std::function<GridError(WorldGrid &, std::atomic<double> &)> load,
                         std::function<void(WindowChoices &)> chosen) {
    const std::int64_t generation = ++m_loadGeneration;
    auto progress = std::make_shared<std::atomic<double>>(-1.0);
    auto grid = std::make_shared<WorldGrid>();
    auto error = std::make_shared<GridError>();
    QThread *thread =
        QThread::create([load = std::move(load), grid, error, progress] { *error = load(*grid, *progress); });
    m_loadThreads.push_back(thread);
    ++m_loadsRunning;
    m_loadProgress = progress;
    m_loadTicks = 0;
    m_loadTicker->start();
    TickLoadProgress();

    connect(thread, &QThread::finished, this, [=, this, chosen = std::move(chosen)] {
        m_loadThreads.erase(std::find(m_loadThreads.begin(), m_loadThreads.end(), thread));
        thread->deleteLater();
        --m_loadsRunning;
        if (generation != m_loadGeneration) return;  // a later choice counts
        m_loadTicker->stop();
        pctProgress->hide();
        if (*error) {
            ShowMessageBox(QString::fromStdString(error->message));
            return;
        }
        WindowChoices next = session.Choices();
        chosen(next);
        session.SetChoices(next);  // stored
        MapLoaded(*grid);
    });
    thread->start();
}

void Form1::TickLoadProgress() {
    // The bar grows with the load where the loader tells how far it is, and
    // sweeps from left to right where it does not.
    const int full = layout::ProgressBar.width();
    const double done = m_loadProgress ? m_loadProgress->load() : -1.0;
    const int width = done >= 0 ? int(done * full) : (m_loadTicks++ * 8) % full;
    pctProgress->resize(std::clamp(width, 1, full), pctProgress->height());
    pctProgress->show();
}

void Form1::MapLoaded(WorldGrid &grid) {
    worldGrid = std::move(grid);
    ShadeMaps();  // for day and night, when on
    RedrawMaps();
}

void Form1::RedrawMaps() {
    DrawShownThumbnail();
    const QRect thumb(0, 0, lThumbWidth, lThumbHeight);
    pctNormal->PaintPicture(pctSourceSmall->Image(), thumb, thumb);
    pctNormal->RefreshNow();
    RenderMap(pctNew, true, 0);
    m_previewRender = pctNew->Image();
    if (PreviewHasLayers()) ShowPreview();
    targetControls->DrawOnPlain();
    DrawOverlay();
}

void Form1::ShowMessageBox(const QString &text) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Quillon"), text, QMessageBox::Ok, this);
    // Messages name the file and quote its image library: shown as they are,
    // never read as markup.
    box.setTextFormat(Qt::PlainText);
    showMessage(box);
}

void Form1::dragEnterEvent(QDragEnterEvent *event) {
    if (!DroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent *event) {
    const QString path = DroppedFile(event->mimeData());
    if (path.isEmpty()) return;
    event->acceptProposedAction();
    ChooseMapImage(path);
}

}  // namespace quillon
