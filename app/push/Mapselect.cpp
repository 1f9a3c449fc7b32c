/*
 * Runs the location picker. The window is a frameless modal dialog with a search box, a map view,
 * and select and cancel pictures. The map opens on the point saved in the preferences, or on the
 * default centre. Clicks and centre moves choose a point; the point is saved and marked when a
 * timer fires. A search recentres the map on the geocoder's first place. Select closes with that
 * place's address, or with the address from a reverse lookup of the chosen point. m_lookup records
 * which geocoder request is out, so only one request runs at a time and its answer reaches the
 * matching handler.
 */
#include "app/push/Mapselect.h"

#include "app/push/Geocoder.h"
#include "platform/CodeSite.h"
#include "platform/MapView.h"
#include "platform/Texttrim.h"
#include "service/Deployment.h"
#include "service/Inimodule.h"
#include "service/Utilmodule.h"
#include "widgets/Controlmaker.h"
#include "widgets/Dragmover.h"
#include "widgets/Formtoast.h"
#include "widgets/Picturebutton.h"
#include "widgets/Titlebar.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <optional>

namespace {

// The preference keys that store the last chosen point; FormCreate restores the map centre from
// them.
const QString kLatKey = QStringLiteral("lat");
const QString kLngKey = QStringLiteral("lng");

// The settings write coordinates as the program always has: general format, up to 15
// significant digits.
QString CoordinateText(double value) { return QString::number(value, 'g', 15); }

// A saved coordinate; nothing when the text is empty or does not read as one.
std::optional<double> ReadCoordinate(const QString& text, double limit)
{
    // Example: "37.5665" gives 37.5665. An empty text fails to convert, and "200" is past the
    // longitude limit of 180; both give nothing.
    bool ok = false;
    const double value = TrimBlanks(text).toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::abs(value) > limit)
        return std::nullopt;
    return value;
}

QString Preference(const QString& key)
{
    // Without the settings module, every preference reads as empty, so FormCreate falls back to
    // the default centre.
    return IniMod ? IniMod->ReadPreference(key, QString()) : QString();
}

} // namespace

using ControlMaker::MakeButton;
using ControlMaker::MakeEdit;
using ControlMaker::MakeLabel;
using ControlMaker::MakePanel;

// The size is fixed because every control is placed at absolute coordinates inside 563 by 636.
TFormMapSelect::TFormMapSelect(QWidget* owner) : QDialog(owner, Qt::Window | Qt::FramelessWindowHint)
{
    CodeSiteMethod method("TFormMapSelect::TFormMapSelect");
    setObjectName(QStringLiteral("FormMapSelect"));
    setWindowTitle(QStringLiteral("주소 선택"));
    setFixedSize(563, 636);
    setModal(true);
    m_toast = new TFrmToast(this);
    BuildControls();
    FormCreate();
}

TFormMapSelect::~TFormMapSelect()
{
    // Both closing paths already detach the map; this covers a window destroyed without going
    // through either one.
    if (GMMap1)
        GMMap1->Detach();
}

QString TFormMapSelect::MarkerTitle() { return QStringLiteral("여기 선택"); }

QString TFormMapSelect::MapUnavailableText()
{
    return QStringLiteral("지도를 불러오지 못했습니다.\n네트워크 연결을 확인해주세요.");
}

QString TFormMapSelect::GeocoderUnreachableText()
{
    return QStringLiteral("주소 검색 서버에 연결하지 못했습니다.\n네트워크 연결을 확인한 후 다시 검색해주세요.");
}

QString TFormMapSelect::PointAddressUnreachableText()
{
    return QStringLiteral("주소 검색 서버에 연결하지 못해 선택하신 지점의 주소를 알 수 없습니다.\n"
                          "네트워크 연결을 확인한 후 다시 선택해주세요.");
}

void TFormMapSelect::BuildControls()
{
    m_titleBar = TitleBar::Place(this,
                                 {.title = QStringLiteral("위치 선택"), .miniHint = QStringLiteral("창 최소화"),
                                  .exitHint = QStringLiteral("창 닫기")},
                                 {.width = 563, .title = QRect(140, 10, 120, 18), .mini = QRect(500, 6, 25, 25),
                                  .exit = QRect(532, 6, 25, 25)});
    m_titleBar.HandOut({.panel = &PanelTop, .frame = &ImageTopFrame, .logo = &ImageTopLog, .title = &Label2,
                        .mini = &ImageMini, .exit = &ImageExit});

    EditSearch = MakeEdit(this, "EditSearch", QStringLiteral("주소 검색"), QRect(10, 46, 440, 28));
    EditSearch->setToolTip(QStringLiteral("주소 검색"));
    ButtonSearchAddress = new QPushButton(QStringLiteral("주소 검색"), this);
    ButtonSearchAddress->setObjectName(QStringLiteral("ButtonSearchAddress"));
    ButtonSearchAddress->setGeometry(456, 46, 97, 28);
    // Enter belongs to the search box: no button of this window is pressed by it.
    ButtonSearchAddress->setAutoDefault(false);

    PanelMap = MakePanel(this, "PanelMap", QRect(10, 82, 543, 492));
    PanelMap->setStyleSheet(QStringLiteral("QFrame#PanelMap { background-color: #C0C0C0; }"));
    // The map widget fills the whole map panel. The balloon and the error label are made after it,
    // so they stack above it.
    GMMap1 = MapViewFactory::Create(PanelMap);
    GMMap1->setObjectName(QStringLiteral("GMMap1"));
    GMMap1->Widget()->setGeometry(0, 0, 543, 492);
    BalloonHint1 = MakeLabel(PanelMap, "BalloonHint1", QString(), QRect(0, 0, 10, 10));
    BalloonHint1->setStyleSheet(QStringLiteral(
        "QLabel#BalloonHint1 { background-color: #FFFFE1; color: black; border: 1px solid #767676; padding: 6px; }"));
    BalloonHint1->hide();
    // Stays hidden until the map view reports MapUnavailable.
    LabelMapError = MakeLabel(PanelMap, "LabelMapError", MapUnavailableText(), QRect(96, 206, 351, 80));
    LabelMapError->setAlignment(Qt::AlignCenter);
    LabelMapError->setStyleSheet(QStringLiteral(
        "QLabel#LabelMapError { background-color: white; color: #C00000; border: 1px solid #767676; }"));
    LabelMapError->hide();

    PanelBottom = MakePanel(this, "PanelBottom", QRect(0, 582, 563, 54));
    ImageSelect = MakeButton(PanelBottom, "ImageSelect", QStringLiteral("빨간 막대기 지점을 선택합니다."), QRect(204, 12, 72, 28));
    ImageCancel = MakeButton(PanelBottom, "ImageCancel", QString(), QRect(286, 12, 72, 28));
    RzLabel1 = MakeLabel(PanelBottom, "RzLabel1", QStringLiteral("정보"), QRect(12, 18, 40, 18));
    QFont notice = RzLabel1->font();
    notice.setBold(true);
    notice.setItalic(true);
    notice.setUnderline(true);
    RzLabel1->setFont(notice);
    RzLabel1->setCursor(Qt::PointingHandCursor);
    // A label has no click signal, so eventFilter turns a left-button release into RzLabel1Click.
    RzLabel1->installEventFilter(this);

    TimerMapCenterChanged = new QTimer(this);
    TimerMapCenterChanged->setObjectName(QStringLiteral("TimerMapCenterChanged"));
    // ChoosePoint and SearchAnswered start this timer, and its tick stops it, so each round draws
    // one marker.
    TimerMapCenterChanged->setInterval(kMarkerDelayMs);

    // The geocoder's search address comes from the deployment. Because the geocoder is a child of
    // the window, it is destroyed with it, and any lookup still running is aborted.
    GMGeoCode1 = new Geocoder(Deployment::GeocoderUrl(), this);
    GMGeoCode1->setObjectName(QStringLiteral("GMGeoCode1"));

    DragMover::Install(PanelBottom);
    connect(GMMap1, &IMapView::AfterPageLoaded, this, &TFormMapSelect::GMMap1AfterPageLoaded);
    connect(GMMap1, &IMapView::CenterChanged, this, &TFormMapSelect::GMMap1CenterChanged);
    connect(GMMap1, &IMapView::Clicked, this, &TFormMapSelect::GMMap1Click);
    connect(GMMap1, &IMapView::MapUnavailable, this, &TFormMapSelect::ShowMapUnavailable);
    connect(TimerMapCenterChanged, &QTimer::timeout, this, &TFormMapSelect::TimerMapCenterChangedTimer);
    connect(ButtonSearchAddress, &QPushButton::clicked, this, &TFormMapSelect::ButtonSearchAddressClick);
    connect(EditSearch, &QLineEdit::returnPressed, this, &TFormMapSelect::ButtonSearchAddressClick);
    connect(ImageSelect, &PictureButton::clicked, this, &TFormMapSelect::ImageSelectClick);
    connect(ImageCancel, &PictureButton::clicked, this, &TFormMapSelect::ImageCancelClick);
    connect(ImageExit, &PictureButton::clicked, this, &TFormMapSelect::ImageExitClick);
    connect(ImageMini, &PictureButton::clicked, this, &TFormMapSelect::ImageMiniClick);
    connect(GMGeoCode1, &Geocoder::Finished, this, [this](const GeocodeAnswer& answer) {
        // m_lookup is cleared before the handler runs, so the search and select buttons respond
        // again as soon as an answer is in.
        const Lookup lookup = m_lookup;
        m_lookup = Lookup::None;
        if (lookup == Lookup::Search)
            SearchAnswered(answer);
        else if (lookup == Lookup::Select)
            SelectAnswered(answer);
    });
}

void TFormMapSelect::FormCreate()
{
    CodeSiteMethod method("TFormMapSelect::FormCreate");
    LoadPictures();
    PanelTop->setStyleSheet(QStringLiteral("QFrame#PanelTop { background-color: #E0E0E0; }"));
    double latitude = kDefaultLatitude;
    double longitude = kDefaultLongitude;
    // The program only ever writes numbers here; anything else leaves the default centre.
    const std::optional<double> savedLat = ReadCoordinate(Preference(kLatKey), 90);
    const std::optional<double> savedLng = ReadCoordinate(Preference(kLngKey), 180);
    // Both saved coordinates must read. If only one reads, it is ignored and the default centre is
    // used.
    if (savedLat && savedLng) {
        latitude = *savedLat;
        longitude = *savedLng;
    }
    // The map opens at the default zoom, with tiles from the deployment's tile address.
    GMMap1->Activate(latitude, longitude, kDefaultZoom, Deployment::MapTileUrl());
}

void TFormMapSelect::LoadPictures()
{
    const QString where = QStringLiteral("TFormMapSelect::LoadPictures");
    m_titleBar.LoadPictures(where);
    ImageSelect->SetPictureBase(QStringLiteral("BTN_SELECT"));
    ImageCancel->SetPictureBase(QStringLiteral("BTN_LEAVE"));
}

void TFormMapSelect::GMMap1AfterPageLoaded(bool first)
{
    CodeSiteMethod method("TFormMapSelect::GMMap1AfterPageLoaded");
    // Only the first page load places the starting marker at the map's centre and takes that
    // centre as the chosen point.
    if (!first)
        return;
    GMMap1->DoMap();
    GMMap1->AddMarker(GMMap1->CenterLatitude(), GMMap1->CenterLongitude(), MarkerTitle());
    m_latitude = GMMap1->CenterLatitude();
    m_longitude = GMMap1->CenterLongitude();
    ShowBalloon(QStringLiteral("선택 하시면 빨간 막대표시가 선택됩니다."));
}

void TFormMapSelect::ShowMapUnavailable(bool unavailable)
{
    LabelMapError->setVisible(unavailable);
    // raise keeps the error label above the map widget.
    if (unavailable)
        LabelMapError->raise();
}

void TFormMapSelect::ShowBalloon(const QString& text)
{
    BalloonHint1->setText(text);
    BalloonHint1->adjustSize();
    // The balloon is sized to its text and centred across the map, 12 pixels from its top.
    BalloonHint1->move((PanelMap->width() - BalloonHint1->width()) / 2, 12);
    BalloonHint1->show();
    BalloonHint1->raise();
    // The hide is tied to the label, so it is dropped if the label is destroyed first.
    QTimer::singleShot(kBalloonMs, BalloonHint1, &QWidget::hide);
}

// Centre moves and clicks are handled alike.
void TFormMapSelect::GMMap1CenterChanged(double latitude, double longitude) { ChoosePoint(latitude, longitude); }

void TFormMapSelect::GMMap1Click(double latitude, double longitude) { ChoosePoint(latitude, longitude); }

// A burst of clicks and centre moves draws one marker and writes the settings once: the
// first event starts the timer, the tick draws at the point chosen last.
void TFormMapSelect::ChoosePoint(double latitude, double longitude)
{
    m_latitude = latitude;
    m_longitude = longitude;
    // Example: three clicks within the timer's interval. The first click starts the timer and
    // saves its own point; the next two only update the chosen point, and the tick draws the
    // marker at the third.
    if (TimerMapCenterChanged->isActive())
        return;
    TimerMapCenterChanged->start();
    CodeSite::SendMsg(QStringLiteral("TFormMapSelect chosen point %1, %2")
                          .arg(CoordinateText(latitude), CoordinateText(longitude)));
    SaveCentre(latitude, longitude);
}

// Writes both keys only when the settings module exists. 15 significant digits keep a value such
// as 37.566535 exact in the text.
void TFormMapSelect::SaveCentre(double latitude, double longitude)
{
    if (!IniMod)
        return;
    IniMod->WritePreference(kLatKey, CoordinateText(latitude));
    IniMod->WritePreference(kLngKey, CoordinateText(longitude));
}

void TFormMapSelect::TimerMapCenterChangedTimer()
{
    // Replaces every marker with one at the last chosen point. The timer is then stopped, so the
    // next choice starts a new round.
    GMMap1->ClearMarkers();
    GMMap1->AddMarker(m_latitude, m_longitude, MarkerTitle());
    CodeSite::SendMsg(QStringLiteral("TFormMapSelect marker at %1, %2")
                          .arg(CoordinateText(m_latitude), CoordinateText(m_longitude)));
    TimerMapCenterChanged->stop();
}

void TFormMapSelect::ButtonSearchAddressClick()
{
    CodeSiteMethod method("TFormMapSelect::ButtonSearchAddressClick");
    // A lookup runs: its answer comes first.
    if (m_lookup != Lookup::None)
        return;
    const QString text = TrimBlanks(EditSearch->text());
    // An empty search is refused with a message before any request is made.
    if (text.isEmpty()) {
        m_toast->ShowMessage(QStringLiteral("검색하실 주소를 입력하세요."));
        return;
    }
    // When Search returns false, m_lookup stays None and nothing else happens.
    if (GMGeoCode1->Search(text))
        m_lookup = Lookup::Search;
}

void TFormMapSelect::SearchAnswered(const GeocodeAnswer& answer)
{
    // A geocoder that could not be asked is no address that does not exist.
    if (!answer.answered) {
        m_toast->ShowMessage(GeocoderUnreachableText());
        return;
    }
    if (answer.places.isEmpty()) {
        m_toast->ShowMessage(QStringLiteral("검색 하신 주소는 찾을수 없습니다."));
        return;
    }
    // Only the first place is used. The map is centred there, and its address becomes the one
    // select returns. The centre as the map reports it is saved and becomes the chosen point, and
    // the timer then redraws the marker there.
    const GeocodePlace& found = answer.places.first();
    GMMap1->SetCenter(found.latitude, found.longitude);
    m_address = found.address;
    SaveCentre(GMMap1->CenterLatitude(), GMMap1->CenterLongitude());
    GMMap1->DoMap();
    m_latitude = GMMap1->CenterLatitude();
    m_longitude = GMMap1->CenterLongitude();
    if (!TimerMapCenterChanged->isActive())
        TimerMapCenterChanged->start();
}

void TFormMapSelect::ImageSelectClick()
{
    CodeSiteMethod method("TFormMapSelect::ImageSelectClick");
    if (m_lookup != Lookup::None)
        return;
    // With an address from a search, select closes at once. Otherwise the window closes in
    // SelectAnswered, once the reverse lookup answers.
    if (!m_address.isEmpty()) {
        FinishSelect();
        return;
    }
    // No address yet: the chosen point's own, as the geocoder names it.
    if (GMGeoCode1->Reverse(m_latitude, m_longitude))
        m_lookup = Lookup::Select;
}

void TFormMapSelect::SelectAnswered(const GeocodeAnswer& answer)
{
    // The point would leave without an address, which the push frame takes for no location:
    // the window stays, with the point, and says why.
    if (!answer.answered) {
        m_toast->ShowMessage(PointAddressUnreachableText());
        return;
    }
    // An answer with no place still closes the window, and m_address is left as it was.
    if (!answer.places.isEmpty())
        m_address = answer.places.first().address;
    FinishSelect();
}

void TFormMapSelect::FinishSelect()
{
    // Stops the pending marker tick and detaches the map before ending with kResultSelected;
    // reject does the same and ends with kResultClosed.
    TimerMapCenterChanged->stop();
    GMMap1->Detach();
    done(kResultSelected);
}

// Escape, the close box, the cancel picture and the exit picture all end here.
void TFormMapSelect::reject()
{
    TimerMapCenterChanged->stop();
    GMMap1->Detach();
    done(kResultClosed);
}

void TFormMapSelect::ImageCancelClick() { reject(); }

void TFormMapSelect::ImageExitClick() { reject(); }

void TFormMapSelect::ImageMiniClick() { showMinimized(); }

void TFormMapSelect::RzLabel1Click()
{
    // Shows the map library and map data notice in the window's own toast.
    m_toast->ShowMessage(QStringLiteral(
        "이 지도 화면은 Leaflet 라이브러리를 사용합니다.\n"
        "Leaflet은 BSD 2-Clause 라이선스로 배포됩니다.\nhttps://leafletjs.com\n\n"
        "지도 데이터 © OpenStreetMap 기여자 (ODbL)\nhttps://www.openstreetmap.org/copyright"));
}

void TFormMapSelect::keyPressEvent(QKeyEvent* event)
{
    // Enter belongs to the search box; the dialog's own Enter handling would press the
    // default button of the message box and close the message it just showed.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    // Escape and other keys go on to QDialog, whose Escape handling calls reject.
    QDialog::keyPressEvent(event);
}

bool TFormMapSelect::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button release on the notice label is taken; every other object and event goes
    // on to QDialog.
    if (watched == RzLabel1 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        RzLabel1Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
