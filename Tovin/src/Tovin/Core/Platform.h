#pragma once

#include <string_view>

namespace Tovin {

// Operating-system services. The Linux layer (Tovin/Platform/Linux) implements them.
class Platform {
public:
    enum MessageBoxKind { MessageBoxOk = 0, MessageBoxYesNo = 1 };
    enum MessageBoxResult { MessageBoxResultOther = 0, MessageBoxResultYes = 1, MessageBoxResultNo = 2 };

    // Never blocks: the text goes to standard error as "<caption>: <text>". A Yes/No question is answered No.
    static int ShowMessageBox(std::string_view caption, std::string_view text, int kind = MessageBoxOk);

    static bool InitializeCOM();
    static void UninitializeCOM();
};

} // namespace Tovin
