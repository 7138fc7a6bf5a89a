/*
 * Shows an order's photos as thumbnails and leads each way of adding one (files, a drop, the
 * clipboard, the camera) through take(), which checks the limit and then either writes the photo
 * to the store or keeps it waiting. m_items is the model and rebuild() redraws the list from it,
 * so a list row is also an index into m_items. m_order decides the mode: above 0 changes go
 * straight to the store, at 0 the items wait with id 0 and their full bytes until saveTo() writes
 * them. The adding methods collect refusals, rebuild, show one message and then emit changed().
 */
#include "photos/PhotoStrip.h"

#include "core/Exception.h"
#include "data/Database.h"
#include "data/Interaction.h"
#include "photos/CameraDialog.h"
#include "photos/FrameSource.h"
#include "photos/PhotoViewer.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

const QString Caption = u"Снимки аппарата"_s;
constexpr int IconSide = 120;

QPushButton* button(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // In a dialog a push button is auto-default unless told otherwise, and Enter could then press
    // one of these instead of opening the photo.
    b->setAutoDefault(false);
    return b;
}

// A cheap test for the drag handlers: one local file is enough, whatever its type, since the
// contents are judged only when PhotoImport reads them. Null data counts as nothing to take.
bool carriesPhotos(const QMimeData* data)
{
    if (!data)
        return false;
    if (data->hasImage())
        return true;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return true;
    return false;
}

} // namespace

PhotoStrip::PhotoStrip(Database& db, const Settings& settings, QWidget* parent)
    : QWidget(parent), m_db(db), m_settings(settings), m_store(db)
{
    setObjectName(u"photoStrip"_s);
    setAcceptDrops(true);
    m_countLabel = new QLabel(this);
    m_countLabel->setObjectName(u"photoCount"_s);
    m_kind = new QComboBox(this);
    m_kind->setObjectName(u"photoKind"_s);
    // The kind is kept as item data, so setKind() and kind() go by its value and do not depend on
    // the order of the entries.
    for (PhotoKind k : {PhotoKind::Intake, PhotoKind::Repair, PhotoKind::Issue})
        m_kind->addItem(u"Снимок "_s + PhotoStore::kindName(k), int(k));
    // Even when hidden the box holds the current kind: kind() reads it from here, and
    // setKindChoice() changes only whether the user sees it.
    m_kind->hide();

    m_list = new QListWidget(this);
    m_list->setObjectName(u"photoList"_s);
    m_list->setViewMode(QListView::IconMode);
    m_list->setFlow(QListView::LeftToRight);
    m_list->setWrapping(false);
    m_list->setMovement(QListView::Static);
    m_list->setIconSize(QSize(IconSide, IconSide));
    m_list->setGridSize(QSize(IconSide + 24, IconSide + 48));
    m_list->setWordWrap(true);
    m_list->setUniformItemSizes(true);
    m_list->setMinimumHeight(IconSide + 64);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // With the list refusing drops, Qt offers a drag over it to the parent, and the strip's own
    // drag handlers get it.
    m_list->setAcceptDrops(false);
    // Key presses go to the focused list and not to the strip, so Ctrl+V and Delete are caught in
    // eventFilter().
    m_list->installEventFilter(this);
    m_list->setToolTip(u"Перетащите сюда файлы снимков или вставьте снимок (Ctrl+V)"_s);
    connect(m_list, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { openViewer(m_list->row(item)); });
    connect(m_list, &QListWidget::currentRowChanged, this, &PhotoStrip::updateButtons);

    m_addButton = button(u"addPhotoButton"_s, u"Добавить из файла..."_s, this);
    m_pasteButton = button(u"pastePhotoButton"_s, u"Вставить"_s, this);
    m_cameraButton = button(u"cameraButton"_s, u"Камера..."_s, this);
    if (!FrameSource::available())
        m_cameraButton->setToolTip(u"Камера недоступна: программа собрана без модуля Qt Multimedia."_s);
    m_openButton = button(u"openPhotoButton"_s, u"Открыть"_s, this);
    m_removeButton = button(u"removePhotoButton"_s, u"Удалить"_s, this);
    connect(m_addButton, &QPushButton::clicked, this, &PhotoStrip::chooseFiles);
    connect(m_pasteButton, &QPushButton::clicked, this, &PhotoStrip::paste);
    connect(m_cameraButton, &QPushButton::clicked, this, &PhotoStrip::openCamera);
    connect(m_openButton, &QPushButton::clicked, this, [this] { openViewer(m_list->currentRow()); });
    connect(m_removeButton, &QPushButton::clicked, this, &PhotoStrip::removeCurrent);

    auto* top = new QHBoxLayout;
    top->addWidget(m_countLabel, 1);
    top->addWidget(m_kind);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {m_addButton, m_pasteButton, m_cameraButton, m_openButton, m_removeButton})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_list, 1);
    middle->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    // Must stay last: rebuild() writes to the label and the list and, through updateButtons(), to
    // every button, and those pointers are unset until created above.
    rebuild();
}

// Read from the settings at each call, so a changed setting counts from the next check. A negative
// value becomes 0, which refuses every new photo.
int PhotoStrip::limit() const
{
    return qMax(0, m_settings.get(keys::PhotosPerOrder));
}

// Replaces the whole contents: photos still waiting for an order are dropped by reload(), so
// waiting photos have to go through saveTo() instead. With 0 the strip ends up empty and new
// photos wait.
void PhotoStrip::setOrder(qint64 order)
{
    m_order = order;
    reload();
}

void PhotoStrip::setKind(PhotoKind kind)
{
    m_kind->setCurrentIndex(m_kind->findData(int(kind)));
}

PhotoKind PhotoStrip::kind() const
{
    return PhotoKind(m_kind->currentData().toInt());
}

void PhotoStrip::setKindChoice(bool shown)
{
    m_kind->setVisible(shown);
}

// The buttons are only part of it: drops, Ctrl+V and Delete do not pass through them, so the
// adding and removing methods test m_readOnly themselves. Opening the viewer stays possible.
void PhotoStrip::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    setAcceptDrops(!readOnly);
    updateButtons();
}

QString PhotoStrip::caption(PhotoKind kind, const QDateTime& taken)
{
    return PhotoStore::kindName(kind) + u", "_s + QLocale().toString(taken, u"dd.MM.yyyy HH:mm"_s);
}

// Stored items get an empty picture; openViewer() fetches the full bytes by id when they are
// needed. Without an order the list is simply cleared.
void PhotoStrip::reload()
{
    m_items.clear();
    if (m_order > 0)
        for (const PhotoEntry& e : m_store.list(m_order))
            m_items << Item{e.id, e.kind, e.taken, e.thumbnail, {}};
    rebuild();
}

void PhotoStrip::rebuild()
{
    // Taken before clear(), which loses the current row.
    const int row = m_list->currentRow();
    m_list->clear();
    for (const Item& item : std::as_const(m_items)) {
        QPixmap thumb;
        thumb.loadFromData(item.thumbnail, "JPEG");
        // Every thumbnail in a square of one size, so that the captions stand in one line.
        QPixmap square(IconSide, IconSide);
        square.fill(Qt::transparent);
        // A thumbnail that cannot be decoded leaves an empty square, but its entry is still added;
        // skipping it would shift the later rows against m_items.
        if (!thumb.isNull()) {
            const QPixmap fitted =
                thumb.scaled(IconSide, IconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            // Lives only in this block, so that painting has ended before the icon is made from
            // the square.
            QPainter painter(&square);
            // Centred: a 160x120 thumbnail is fitted to 120x90 and drawn at (0, 15).
            painter.drawPixmap((IconSide - fitted.width()) / 2, (IconSide - fitted.height()) / 2, fitted);
        }
        auto* entry = new QListWidgetItem(QIcon(square),
                                          PhotoStore::kindName(item.kind) + u'\n' +
                                              QLocale().toString(item.taken, u"dd.MM.yyyy HH:mm"_s),
                                          m_list);
        entry->setToolTip(caption(item.kind, item.taken));
        entry->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        entry->setSizeHint(m_list->gridSize());
    }
    // Keeps the selection near where it was: with the last of three photos removed, the old row 2
    // is cut to 1. No earlier selection (-1) becomes row 0. An empty list is left out because its
    // upper bound would be -1, below the lower one.
    if (!m_items.isEmpty())
        m_list->setCurrentRow(qBound(0, row, int(m_items.size()) - 1));
    m_countLabel->setText(u"Снимков: %1 из %2"_s.arg(m_items.size()).arg(limit()));
    updateButtons();
}

// Adding needs room under the limit, removing needs a current row, and both need a strip that is
// not read-only; opening needs just the row. If the limit was lowered below the present count, the
// photos stay and only adding is closed.
void PhotoStrip::updateButtons()
{
    const bool room = !m_readOnly && count() < limit();
    m_addButton->setEnabled(room);
    m_pasteButton->setEnabled(room);
    m_cameraButton->setEnabled(room && FrameSource::available());
    m_kind->setEnabled(!m_readOnly);
    m_openButton->setEnabled(m_list->currentRow() >= 0);
    m_removeButton->setEnabled(!m_readOnly && m_list->currentRow() >= 0);
}

// The single gate for new photos. On success it only appends to m_items; redrawing, selecting and
// emitting changed() are left to the caller, so that a batch of files is redrawn once.
bool PhotoStrip::take(const ImportedPhoto& photo, QStringList& refusals)
{
    if (!photo.ok()) {
        refusals << photo.error;
        return false;
    }
    if (count() >= limit()) {
        const QString full = PhotoStore::limitMessage(limit());
        if (!refusals.contains(full))
            refusals << full;
        return false;
    }
    // Starts as a waiting item: id 0 and the full picture kept. Both change below if an order is
    // bound.
    Item item{0, kind(), QDateTime::currentDateTime(), photo.thumbnail, photo.picture};
    // Cut to whole seconds: 18:05:07.432 has 432 ms, and taking them off leaves 18:05:07.000. The
    // store and the strip get the same time.
    item.taken = item.taken.addMSecs(-item.taken.time().msec());
    if (m_order > 0) {
        try {
            // The limit goes along with the photo because count() knows only what this strip last
            // loaded.
            item.id = m_store.add(m_order, item.kind, photo, limit(), item.taken);
        } catch (const DatabaseError& e) {
            // The reload below loses no photo: with an order bound nothing is waiting in m_items.
            refusals << e.message();
            // Another desk may have added some meanwhile.
            reload();
            return false;
        }
        // Once stored, the bytes are read back by id, so the strip need not hold every full
        // picture in memory.
        item.picture.clear();
    }
    m_items << item;
    return true;
}

void PhotoStrip::tell(const QStringList& refusals) const
{
    if (!refusals.isEmpty())
        ShowInfo(refusals.join(u'\n'), Caption, true);
}

int PhotoStrip::addFiles(const QStringList& paths)
{
    if (m_readOnly)
        return 0;
    QStringList refusals;
    int taken = 0;
    for (const QString& path : paths) {
        // Checked before the file is read, so files beyond the limit are not decoded. With limit
        // 5, three photos present and four files given, two are taken, the third brings the
        // message and the fourth is not looked at; the result is 2.
        if (count() >= limit()) {
            refusals << PhotoStore::limitMessage(limit());
            break;
        }
        if (take(PhotoImport::fromFile(path), refusals))
            ++taken;
    }
    rebuild();
    // After rebuild(), which puts the earlier row back; new items are appended, so the last row is
    // the newest.
    if (taken > 0)
        m_list->setCurrentRow(count() - 1);
    // Told after the redraw, so the photos that were taken already stand in the strip.
    tell(refusals);
    if (taken > 0)
        emit changed();
    return taken;
}

int PhotoStrip::addImage(const QImage& image)
{
    if (m_readOnly)
        return 0;
    QStringList refusals;
    const bool taken = take(PhotoImport::fromImage(image), refusals);
    rebuild();
    if (taken)
        m_list->setCurrentRow(count() - 1);
    tell(refusals);
    if (taken)
        emit changed();
    return taken ? 1 : 0;
}

int PhotoStrip::addMimeData(const QMimeData* mime)
{
    if (!mime)
        return 0;
    QStringList files;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    // Files come before the picture: data that holds both is added once, from the files. Links
    // that are not local files are passed over.
    if (!files.isEmpty())
        return addFiles(files);
    if (mime->hasImage())
        return addImage(qvariant_cast<QImage>(mime->imageData()));
    tell({u"Здесь можно вставить только снимок или файлы снимков."_s});
    return 0;
}

void PhotoStrip::chooseFiles()
{
    if (m_readOnly || count() >= limit())
        return;
    // The folder photos came from last, for the next ones of the session; first the pictures.
    static QString lastFolder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The remembered folder may be gone by now, or there may be no pictures folder at all. The
    // variable is static, so all strips share it.
    if (!QFileInfo(lastFolder).isDir())
        lastFolder = QDir::homePath();
    const QStringList files = interaction().openFileNames(
        this, u"Добавить снимки аппарата"_s,
        u"Снимки JPEG, PNG, WebP|*.jpg;*.jpeg;*.png;*.webp;*.JPG;*.JPEG;*.PNG;*.WEBP|Все файлы|*"_s,
        lastFolder);
    if (files.isEmpty())
        return;
    lastFolder = QFileInfo(files.first()).absolutePath();
    addFiles(files);
}

void PhotoStrip::openCamera()
{
    if (m_readOnly || count() >= limit() || !FrameSource::available())
        return;
    // Frames come back through addImage() and so meet the same limit, store and messages as a
    // file; the first function reports whether the frame was kept, the second whether there is
    // room for another. Both use this strip, which outlives the local dialog.
    CameraDialog camera(
        FrameSource::make(), [this](const QImage& frame) { return addImage(frame) == 1; },
        [this] { return count() < limit(); }, window());
    interaction().runDialog(camera);
}

// The limit is not tested here: at a full strip Ctrl+V still reaches the check in addFiles() or
// take(), and the user is told why nothing was added.
void PhotoStrip::paste()
{
    if (!m_readOnly)
        addMimeData(QApplication::clipboard()->mimeData());
}

void PhotoStrip::removeCurrent()
{
    const int row = m_list->currentRow();
    if (m_readOnly || row < 0 || row >= count())
        return;
    if (!AskYesNo(u"Удалить выбранный снимок?"_s, Caption, DefaultAnswer::No))
        return;
    // A waiting photo has no record to remove. The store goes first, so an exception from it would
    // leave m_items as it was.
    if (m_items.at(row).id > 0)
        m_store.remove(m_items.at(row).id);
    m_items.removeAt(row);
    rebuild();
    emit changed();
}

void PhotoStrip::openViewer(int index)
{
    if (index < 0 || index >= count())
        return;
    QList<ViewerPhoto> photos;
    // All the photos are handed over, in strip order, so index means the same in the viewer and it
    // can page through the rest.
    for (const Item& item : std::as_const(m_items)) {
        ViewerPhoto p;
        p.caption = caption(item.kind, item.taken);
        if (item.id > 0) {
            const qint64 id = item.id;
            // Only the id is captured, and the bytes are read when the viewer shows this photo.
            p.load = [this, id] { return m_store.picture(id); };
        } else {
            p.load = [picture = item.picture] { return picture; };
        }
        photos << p;
    }
    PhotoViewer viewer(photos, index, window());
    interaction().runDialog(viewer);
}

void PhotoStrip::saveTo(qint64 order)
{
    // The new ids go into a copy. If the transaction throws, m_items still has id 0 and the
    // pictures, and m_order is unchanged.
    QList<Item> written = m_items;
    m_db.transaction([&] {
        for (Item& item : written) {
            // Already stored, so calling saveTo() again does not write a photo twice.
            if (item.id > 0)
                continue;
            ImportedPhoto photo;
            photo.picture = item.picture;
            photo.thumbnail = item.thumbnail;
            // The time the photo was added is kept, not the time of saving.
            item.id = m_store.add(order, item.kind, photo, limit(), item.taken);
        }
    });
    // Kept waiting until the writing went through, so a failed one may be tried again.
    m_order = order;
    reload();
}

// Judges only the kind of data. A drop on a full strip is accepted too and ends in the limit
// message.
void PhotoStrip::dragEnterEvent(QDragEnterEvent* event)
{
    if (!m_readOnly && carriesPhotos(event->mimeData()))
        event->acceptProposedAction();
}

void PhotoStrip::dragMoveEvent(QDragMoveEvent* event)
{
    if (!m_readOnly && carriesPhotos(event->mimeData()))
        event->acceptProposedAction();
}

void PhotoStrip::dropEvent(QDropEvent* event)
{
    if (m_readOnly || !carriesPhotos(event->mimeData()))
        return;
    event->acceptProposedAction();
    addMimeData(event->mimeData());
}

// Returning true keeps the list from handling these two keys as well; everything else goes on as
// usual.
bool PhotoStrip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Paste)) {
            paste();
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            removeCurrent();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace korvel
