#pragma once

// The photos of one order as a strip of thumbnails, with the ways to add them (the file
// chooser, a drop of files or a picture, the clipboard) and to remove them, and the viewer on
// a double click or Enter. Bound to an order, every change is written at once; with no order
// yet (the intake wizard) the photos wait in the strip until saveTo() names the new order.

#include "photos/PhotoStore.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QListWidget;
class QMimeData;
class QPushButton;

namespace korvel {

class Settings;

class PhotoStrip : public QWidget
{
    Q_OBJECT

public:
    PhotoStrip(Database& db, const Settings& settings, QWidget* parent = nullptr);

    void setOrder(qint64 order);
    qint64 order() const { return m_order; }
    // The kind new photos get; with the choice shown the user may change it.
    void setKind(PhotoKind kind);
    PhotoKind kind() const;
    void setKindChoice(bool shown);
    void setReadOnly(bool readOnly);
    int count() const { return int(m_items.size()); }
    int limit() const;
    QListWidget* list() const { return m_list; }

    // Each takes what it can under the limit and tells the rest in one message; returns how
    // many photos were taken.
    int addFiles(const QStringList& paths);
    int addImage(const QImage& image);
    int addMimeData(const QMimeData* mime);
    void chooseFiles();
    // The camera window, when the desk has a camera (FrameSource).
    void openCamera();
    void paste();
    // Asks first; the answer "нет" is the default.
    void removeCurrent();
    void openViewer(int index);
    // Writes the waiting photos for the order just made and binds the strip to it.
    void saveTo(qint64 order);

    // The label under a thumbnail and the viewer's caption.
    static QString caption(PhotoKind kind, const QDateTime& taken);

signals:
    void changed();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Item
    {
        qint64 id = 0; // 0 while waiting for the order
        PhotoKind kind = PhotoKind::Intake;
        QDateTime taken;
        QByteArray thumbnail;
        QByteArray picture; // only while waiting
    };

    // False when the limit or the register refused it, with the reason added to refusals.
    bool take(const ImportedPhoto& photo, QStringList& refusals);
    void tell(const QStringList& refusals) const;
    void reload();
    void rebuild();
    void updateButtons();

    Database& m_db;
    const Settings& m_settings;
    PhotoStore m_store;
    qint64 m_order = 0;
    bool m_readOnly = false;
    QList<Item> m_items;

    QLabel* m_countLabel;
    QComboBox* m_kind;
    QListWidget* m_list;
    QPushButton* m_addButton;
    QPushButton* m_pasteButton;
    QPushButton* m_cameraButton;
    QPushButton* m_openButton;
    QPushButton* m_removeButton;
};

} // namespace korvel
