// Reads the remembered-account file of a program check and prints what it holds, one line:
//   root=<root element> remember_me=<attribute> email=<deciphered EmailAddress> password=<0|1>
// ("password=1" when a "Password" element is there). Exit status 1 when the file gives no
// document.
#include <cstdio>
#include <string>

#include "vosk/utils/crypt/cipher.h"
#include "vosk/utils/crypt/cipherkeys.h"
#include "vosk/utils/xml/xml_file.h"

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    vosk::CXmlNode* root = vosk::XmlReadFile(argv[1]);
    if (!root) {
        std::printf("no document\n");
        return 1;
    }
    const int tick = root->FindAttribute("remember_me");
    std::string email;
    bool password = false;
    for (int i = 0; i < root->GetChildCount(); ++i) {
        const vosk::CXmlNode* child = root->GetChild(static_cast<unsigned int>(i));
        if (child->GetName() == "EmailAddress")
            email = vosk::DecryptString(child->GetContent(), vosk::GetCipherKey(vosk::ECipherKey::UserInfo));
        password |= child->GetName() == "Password";
    }
    std::printf("root=%s remember_me=%s email=%s password=%d\n", root->GetName().c_str(),
                tick >= 0 ? root->GetAttributeText(tick).c_str() : "", email.c_str(), password ? 1 : 0);
    vosk::CXmlNode::FreeNode(root);
    return 0;
}
