/*
 * Builds a fixed-size modal dialog laid out in pixels: a title label, a picture label of 641 by
 * 209, a scrolling text label and four buttons. ShowPush fills the labels. A button's click looks
 * up its own object name in kExplanations and shows the matching text in the dialog's own toast.
 * The same table gives each button its object name and caption, so BuildControls, ExplanationOf
 * and the table must keep the same names and order.
 */
#include "app/push/Formpreview.h"

#include "platform/CodeSite.h"
#include "widgets/Formtoast.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>

namespace {

constexpr int kPictureWidth = 641;
constexpr int kPictureHeight = 209;

struct Explanation
{
    const char* button;
    const char* caption;
    const char16_t* text;
};

// Entry i gives button i in BuildControls its object name and caption, and ExplanationOf finds the
// text again by that name, so the order here and in targets must agree.
const Explanation kExplanations[] = {
    {"ButtonReserved", "예약하기",
     u"예약하기 체크 버튼을 선택 하시면 회원 화면에 예약하기 버튼이 활성화 되고 예약하기 버튼을 누르게 되면 특정 날짜에 "
     u"예약을 할수 있도록 해줍니다.\n회원이 날짜예약을 하게되면 '도라 벨'에 어플로 푸시 알림 메시지를 보내줍니다.\n"
     u"예약된 정보는 '도라벨'에서 확인 가능하며 일정에 고객이 예약한 날짜로 등록됩니다."},
    {"ButtonSendMsg", "문의하기",
     u"문의하기 버튼 노출 체크 버튼을 선택하시면 회원 화면에 문의하기 버튼이 활성화 되고 회원이 문의하기 버튼을 "
     u"누르게되면 문의 내용을 접수 할수 있도록 해줍니다.\n문의 내용은 '도라 벨' 어플로 푸시 알림 메시지를 보내줍니다.\n"
     u"문의 내용은 '도라벨' 게시글에서 확인 가능합니다."},
    {"ButtonCall", "전화하기",
     u"보내는 번호 노출 체크 버튼을 선택하시면 회원 화면에 전화하기 버튼이 활성화 되고 회원이 전화하기 버튼을 "
     u"누르게되면 발송시 입력한 보내는 번호란에 전화로 통화 할수 있게 해줍니다.\n회원에게 직접 전화를 받을 필요가 "
     u"있을때 이용하시면 됩니다."},
    {"ButtonShowMap", "지도 보기",
     u"위치추가로 추가된 지도 정보는 회원에 스마트폰에서 지도보기 버튼을 누르게되면\n위치 정보를 스마트 폰에서 지도로 "
     u"보여주도록합니다.\n고객에게 약도 및 현재 위치정보를 알려주실 필요가 있을때 사용하시면 됩니다."},
};

// The window's own picture, shown while the push carries none.
QPixmap DefaultPicture()
{
    // Drawn in code at the picture label's own size, so the default picture needs no image file.
    QPixmap picture(kPictureWidth, kPictureHeight);
    picture.fill(QColor(0xF2, 0xF2, 0xF2));
    QPainter painter(&picture);
    painter.setPen(QColor(0xC8, 0xC8, 0xC8));
    // The -1 adjustment keeps the right and bottom border lines inside the 641 by 209 pixmap;
    // without it they would fall one pixel outside.
    painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    painter.setPen(QColor(0x90, 0x90, 0x90));
    QFont font = painter.font();
    font.setPixelSize(16);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("이미지가 표시됩니다."));
    return picture;
}

} // namespace

TFormPreview::TFormPreview(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("FormPreview"));
    setWindowTitle(QStringLiteral("고객이 푸시를 받으면 스마트폰에서 보여지는 화면 입니다."));
    setFixedSize(663, 418);
    setModal(true);
    // The toast is created before the controls, so Explain can reach it from the first click.
    m_toast = new TFrmToast(this);
    BuildControls();
}

void TFormPreview::BuildControls()
{
    LabelTitle = new QLabel(this);
    LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
    LabelTitle->setTextFormat(Qt::PlainText);
    LabelTitle->setGeometry(11, 8, kPictureWidth, 24);
    QFont bold = LabelTitle->font();
    bold.setBold(true);
    bold.setPixelSize(14);
    LabelTitle->setFont(bold);

    ImageAttach = new QLabel(this);
    ImageAttach->setObjectName(QStringLiteral("ImageAttach"));
    ImageAttach->setGeometry(11, 36, kPictureWidth, kPictureHeight);
    // Any loaded picture is stretched to the label's 641 by 209, whatever its own size or aspect.
    ImageAttach->setScaledContents(true);
    ImageAttach->setPixmap(DefaultPicture());

    // A long text scrolls instead of being cut off.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ScrollContents"));
    scroll->setGeometry(11, 252, kPictureWidth, 118);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent; setWidget below makes the scroll area its owner.
    LabelContents = new QLabel;
    LabelContents->setObjectName(QStringLiteral("LabelContents"));
    LabelContents->setTextFormat(Qt::PlainText);
    LabelContents->setWordWrap(true);
    LabelContents->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll->setWidget(LabelContents);

    // Pointers to the members, so the loop can store each new button in its named field.
    QPushButton** targets[] = {&ButtonReserved, &ButtonSendMsg, &ButtonCall, &ButtonShowMap};
    // Four is the size of both kExplanations and targets. Buttons are 155 wide at steps of 162:
    // the fourth starts at 11 + 3 * 162 = 497 and ends at 652, inside the 663-wide window.
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(QString::fromUtf8(kExplanations[i].caption), this);
        button->setObjectName(QLatin1String(kExplanations[i].button));
        button->setGeometry(11 + i * 162, 378, 155, 30);
        // In a dialog push buttons are auto-default; turning it off keeps Enter from pressing one
        // of the explanation buttons.
        button->setAutoDefault(false);
        // The button is captured so Explain can look it up by its object name.
        connect(button, &QPushButton::clicked, this, [this, button] { Explain(button); });
        *targets[i] = button;
    }
}

void TFormPreview::ShowPush(const QString& title, const QString& contents, const QString& pictureFile)
{
    // An empty title or text shows a hint in its place.
    LabelTitle->setText(title.isEmpty() ? QStringLiteral("제목이 표시됩니다.") : title);
    LabelContents->setText(contents.isEmpty() ? QStringLiteral("내용이 표시됩니다.") : contents);
    // With no file the label keeps what it already shows, which on a new dialog is DefaultPicture.
    if (pictureFile.isEmpty())
        return;
    QPixmap picture;
    // A file that fails to load leaves the current picture in place and only logs a warning.
    if (picture.load(pictureFile))
        ImageAttach->setPixmap(picture);
    else
        CodeSite::SendWarning(QStringLiteral("TFormPreview: the picture does not load: ") + pictureFile);
}

QString TFormPreview::ExplanationOf(const QString& buttonName)
{
    for (const Explanation& e : kExplanations) {
        if (buttonName == QLatin1String(e.button))
            return QString::fromUtf16(e.text);
    }
    // A name not in the table gives an empty string, which Explain then shows as is.
    return QString();
}

void TFormPreview::Explain(QPushButton* button)
{
    m_toast->ShowMessage(ExplanationOf(button->objectName()));
}
