#pragma once

#include "widgets/Titlebar.h"

#include <QDialog>
#include <QList>
#include <QString>

class MainWindowAccess;
class PictureButton;
class QComboBox;
class QFrame;
class QLabel;
class QScrollArea;
class TFrameMsg;

// The store of saved message texts that the service keeps for the account ("내 문자
// 보관함"): nine tiles a page, three a row, with a page selector. Made once and shown
// modally over the main window each time; every opening starts at page 1.
class TFrmMyMsg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kPageSize = 9;

    explicit TFrmMyMsg(QWidget* owner = nullptr);
    ~TFrmMyMsg() override;

    // btnIventoryClick: loads page 1 and shows the window modally. An empty store is told
    // and the window does not open; so is a listing the service refused.
    int ShowModal();
    // btnSaveSMSClick: saves the compose text after the user's OK. False when there was
    // nothing to save (the caller puts the focus into the memo).
    static bool SaveComposeText(MainWindowAccess& main);

    // False when the window closed instead (an empty store, or a failed first listing).
    bool LoadPage(int page, int pageSize);
    void SetPageCount(int total);
    void AddTile(const QString& code, const QString& text, const QString& title);
    void RemoveTile(const QString& code);
    void UpdateTileContent(const QString& code, const QString& text);
    void ClearTiles();
    void ArrangeTiles();
    const QList<TFrameMsg*>& Tiles() const { return m_tiles; }

    QFrame* PanelTop = nullptr;
    QLabel* ImageTopFrame = nullptr;
    PictureButton* ImageTopLogo = nullptr;
    QLabel* Label2 = nullptr;
    PictureButton* ImageMini = nullptr;
    PictureButton* ImageExit = nullptr;
    QScrollArea* PanelMsgList = nullptr;
    QFrame* PanelBottom = nullptr;
    QLabel* ImageBottom = nullptr;
    QLabel* LabelTotalCount = nullptr;
    QLabel* LabelPage = nullptr;
    QComboBox* ComboBoxPage = nullptr;

public slots:
    void ComboBoxPageSelect(int index);
    void ImageExitClick();
    void ImageMiniClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void FormCreate();
    void CenterOnMainWindow();

    TitleBar m_titleBar;
    QWidget* m_tileArea = nullptr;
    QList<TFrameMsg*> m_tiles;
};
