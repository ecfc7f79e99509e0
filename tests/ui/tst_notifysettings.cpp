#include "notify/notifychannel.h"
#include "notify/notifysettings.h"
#include "tests/support/loopbackbaidu.h"
#include "tests/support/windowtestmain.h"
#include "ui/frame/uidemo08.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace testsupport;

// The 通知 section of 基本设置 in the real window: what it stores, what it
// refuses at its fields, and 测试通知 against loopback robots.
class TestNotifySettings : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(saveNotifySettings(*openApplicationSettings(), NotifySettings()));
        openSettingsPage();
    }

    void cleanup() { m_window.reset(); }

    void savesWithThePage()
    {
        const QStringList channels{
            QStringLiteral("wecom:https://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=k1"),
            QStringLiteral("smtps://me@x.cn:pw@smtp.x.cn/seo@x.cn")};
        child<QPlainTextEdit>("notifyChannelsEdit")
            ->setPlainText(channels.join(QLatin1String("\n\n")) + QLatin1Char('\n'));
        child<QLineEdit>("moveThresholdEdit")->setText(QStringLiteral("3"));
        QTest::mouseClick(child<QPushButton>("saveBtn"), Qt::LeftButton);

        const NotifySettings stored = loadNotifySettings(*openApplicationSettings());
        QCOMPARE(stored.channels, channels);
        QCOMPARE(stored.moveThreshold, 3);

        // A new window shows them; 恢复默认 fills in none and 5, stored only by 保存.
        m_window.reset();
        openSettingsPage();
        QCOMPARE(child<QPlainTextEdit>("notifyChannelsEdit")->toPlainText(),
                 channels.join(QLatin1Char('\n')));
        QTest::mouseClick(child<QPushButton>("defaultsBtn"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>("moveThresholdEdit")->text(), QStringLiteral("5"));
        QVERIFY(child<QPlainTextEdit>("notifyChannelsEdit")->toPlainText().isEmpty());
        QCOMPARE(loadNotifySettings(*openApplicationSettings()).channels, channels);
    }

    void refusesABadValueAtItsField_data()
    {
        QTest::addColumn<QString>("channels");
        QTest::addColumn<QString>("threshold");
        QTest::addColumn<QString>("errorLabel");
        QTest::addColumn<QString>("message");
        QTest::newRow("threshold no number")
            << QString() << QStringLiteral("五") << QStringLiteral("moveThresholdError")
            << QStringLiteral("须为整数");
        QTest::newRow("threshold out of range")
            << QString() << QStringLiteral("0") << QStringLiteral("moveThresholdError")
            << QStringLiteral("须为 1 到 29 之间的整数");
        QTest::newRow("channel without recipient, shown masked")
            << QStringLiteral("feishu:https://x.cn/hook/1\nsmtp://u:hunter2@m.x.cn/") << QStringLiteral("5")
            << QStringLiteral("notifyChannelsError")
            << QStringLiteral("第 2 行（smtp://u:****@m.x.cn/）：缺少收件人（smtp://主机:端口/收件人）");
    }

    void refusesABadValueAtItsField()
    {
        QFETCH(QString, channels);
        QFETCH(QString, threshold);
        QFETCH(QString, errorLabel);
        QFETCH(QString, message);
        child<QPlainTextEdit>("notifyChannelsEdit")->setPlainText(channels);
        child<QLineEdit>("moveThresholdEdit")->setText(threshold);
        child<QLineEdit>("retriesEdit")->setText(QStringLiteral("5"));
        QTest::mouseClick(child<QPushButton>("saveBtn"), Qt::LeftButton);

        auto *error = m_window->findChild<QLabel *>(errorLabel);
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), message);
        // Nothing of the page was stored, the valid retries neither.
        QCOMPARE(loadNotifySettings(*openApplicationSettings()), NotifySettings());
        QVERIFY(child<QLabel>("statusLabel")->text().startsWith(QStringLiteral("未保存")));
    }

    void testSendsASampleToEachChannel()
    {
        LoopbackBaidu robots;
        robots.setHandler([](const Request &request) {
            Reply reply =
                Reply::page(request.path.contains("robot")
                                ? QByteArray(R"({"errcode":310000,"errmsg":"keywords not in content"})")
                                : QByteArray(R"({"errcode":0,"errmsg":"ok"})"));
            reply.contentType = "application/json";
            return reply;
        });
        const QString good =
            QStringLiteral("wecom:") + QString::fromUtf8(robots.httpUrl("/send?key=abcdef123"));
        const QString refused = QStringLiteral("dingtalk:") +
                                QString::fromUtf8(robots.httpUrl("/robot/send?access_token=t")) +
                                QStringLiteral("#SECsecret");
        child<QPlainTextEdit>("notifyChannelsEdit")->setPlainText(good + QLatin1Char('\n') + refused);
        QTest::mouseClick(child<QPushButton>("testNotifyBtn"), Qt::LeftButton);

        auto *result = child<QLabel>("notifyTestResult");
        QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>("testNotifyBtn")->isEnabled(), 20000);
        const QStringList lines = result->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0), maskChannelText(good) + QStringLiteral("：已发送"));
        QCOMPARE(lines.at(1), maskChannelText(refused) +
                                  QStringLiteral("：发送失败：服务答复错误 310000：keywords not in content"));
        QVERIFY(!result->text().contains(QLatin1String("SECsecret")));
        QCOMPARE(robots.requestCount(), 2);
        // A test stores nothing.
        QCOMPARE(loadNotifySettings(*openApplicationSettings()), NotifySettings());
    }

    void testNeedsAChannel()
    {
        QTest::mouseClick(child<QPushButton>("testNotifyBtn"), Qt::LeftButton);
        QCOMPARE(child<QLabel>("notifyChannelsError")->text(), QStringLiteral("请至少填写一个通知渠道"));
        QVERIFY(child<QPushButton>("testNotifyBtn")->isEnabled());
    }

    void namesAHandEditedValue()
    {
        m_window.reset();
        openApplicationSettings()->setValue(QLatin1String(NotifySettingsKey::kMoveThreshold),
                                            QStringLiteral("abc"));
        openSettingsPage();
        auto *error = child<QLabel>("moveThresholdError");
        QVERIFY(error->text().contains(QStringLiteral("“abc”")));
        QVERIFY(error->isVisible());
        // Shown as stored, it is not saved over with the default unseen.
        QCOMPARE(child<QLineEdit>("moveThresholdEdit")->text(), QStringLiteral("abc"));
        QTest::mouseClick(child<QPushButton>("saveBtn"), Qt::LeftButton);
        QCOMPARE(error->text(), QStringLiteral("须为整数"));
        QCOMPARE(
            openApplicationSettings()->value(QLatin1String(NotifySettingsKey::kMoveThreshold)).toString(),
            QStringLiteral("abc"));
    }

private:
    void openSettingsPage()
    {
        m_window = std::make_unique<UIDemo08>();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTest::mouseClick(child<QToolButton>("btnConfig"), Qt::LeftButton);
        QTest::mouseClick(child<QToolButton>("tbtnConfig1"), Qt::LeftButton);
        QVERIFY(child<QWidget>("notifyGroup")->isVisible());
    }

    template <typename T> T *child(const char *name) const
    {
        T *found = m_window->findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no child %s", name);
        return found;
    }

    std::unique_ptr<UIDemo08> m_window;
};

QUILLANE_WINDOW_TEST_MAIN(TestNotifySettings)
#include "tst_notifysettings.moc"
