#pragma once

#include <QString>

#include <functional>

struct ExchangeContext;

// The screen while a command exchanges with the funds. From its start the view holds its
// updates; finish() — or leaving the command early — makes the start sheet active again
// and lets the view update.
class ExchangeScreen {
public:
    explicit ExchangeScreen(ExchangeContext& ctx);
    ~ExchangeScreen() { finish(); }
    ExchangeScreen(const ExchangeScreen&) = delete;
    ExchangeScreen& operator=(const ExchangeScreen&) = delete;

    int startSheet() const { return m_startSheet; }
    // The command is past its questions: the status text is kept to be put back, and with
    // `gather` the workbook's changes gather into one update.
    void begin(bool gather);
    // The progress hidden, the start sheet active; `beforeUpdateEnds` runs while changes
    // still gather; then the update ends, the view updates and the status text is back.
    void finish(const std::function<void()>& beforeUpdateEnds = {});

private:
    ExchangeContext& m_ctx;
    int m_startSheet;
    QString m_status;
    bool m_begun = false;
    bool m_gathering = false;
    bool m_finished = false;
};
