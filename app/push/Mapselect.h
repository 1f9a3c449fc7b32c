#pragma once

#include "widgets/Titlebar.h"

#include <QDialog>
#include <QString>

class Geocoder;
class IMapView;
class PictureButton;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TFrmToast;
struct GeocodeAnswer;

// The location picker: a road map on which the user searches an address or clicks a point,
// marked by a red stick. The last map centre is kept in the settings ("lat", "lng"), so
// the next picker opens where this one was left. Shown modally by the push frame, which
// reads the chosen point and address afterwards: exec() gives kResultSelected when the user
// pressed Select, kResultClosed for every other way out.
class TFormMapSelect : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kResultSelected = 1;
    static constexpr int kResultClosed = 2;
    static constexpr double kDefaultLatitude = 37.5628375;
    static constexpr double kDefaultLongitude = 126.9883647;
    static constexpr int kDefaultZoom = 16;
    static constexpr int kMarkerDelayMs = 1000;
    static constexpr int kBalloonMs = 3500;

    explicit TFormMapSelect(QWidget* owner = nullptr);
    ~TFormMapSelect() override;

    static QString MarkerTitle();
    static QString MapUnavailableText();
    static QString GeocoderUnreachableText();
    static QString PointAddressUnreachableText();

    // The chosen point and, once found by a search or by the lookup at Select, its address.
    double m_latitude = 0;
    double m_longitude = 0;
    QString m_address;

    // Controls, named as the window's designer named them.
    QFrame* PanelTop = nullptr;
    QLabel* ImageTopFrame = nullptr;
    PictureButton* ImageTopLog = nullptr;
    QLabel* Label2 = nullptr;
    PictureButton* ImageMini = nullptr;
    PictureButton* ImageExit = nullptr;
    QLineEdit* EditSearch = nullptr;
    QPushButton* ButtonSearchAddress = nullptr;
    QFrame* PanelMap = nullptr;
    IMapView* GMMap1 = nullptr;
    QLabel* BalloonHint1 = nullptr;
    // Over the map while its squares cannot be loaded.
    QLabel* LabelMapError = nullptr;
    QFrame* PanelBottom = nullptr;
    PictureButton* ImageSelect = nullptr;
    PictureButton* ImageCancel = nullptr;
    QLabel* RzLabel1 = nullptr;
    QTimer* TimerMapCenterChanged = nullptr;
    Geocoder* GMGeoCode1 = nullptr;

    // The window's own message box (its messages must be answerable over this modal window).
    TFrmToast* Toast() const { return m_toast; }

    // Escape and the window's close box.
    void reject() override;

public slots:
    void GMMap1AfterPageLoaded(bool first);
    void GMMap1CenterChanged(double latitude, double longitude);
    void GMMap1Click(double latitude, double longitude);
    void TimerMapCenterChangedTimer();
    void ButtonSearchAddressClick();
    void ImageSelectClick();
    void ImageCancelClick();
    void ImageExitClick();
    void ImageMiniClick();
    void RzLabel1Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void FormCreate();
    void LoadPictures();
    void ChoosePoint(double latitude, double longitude);
    void SaveCentre(double latitude, double longitude);
    void ShowBalloon(const QString& text);
    void SearchAnswered(const GeocodeAnswer& answer);
    void SelectAnswered(const GeocodeAnswer& answer);
    void ShowMapUnavailable(bool unavailable);
    void FinishSelect();

    enum class Lookup { None, Search, Select };

    TFrmToast* m_toast = nullptr;
    TitleBar m_titleBar;
    Lookup m_lookup = Lookup::None;
};
