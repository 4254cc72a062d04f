#include "identify/key.h"

#include "common/fitting.h"
#include "common/jpeg.h"

namespace identify {

QImage Thumbnail::image(QSize box) const
{
    QImage image;
    if (!m_jpeg.isEmpty()) {
        try {
            image = pictures::decodeJpeg(m_jpeg, pictures::Colours::Full, box);
        } catch (...) {
            // Remembered, so that rows drawn again do not decode it again.
            m_size = QSize();
            m_sized = true;
        }
    }
    return image;
}

QSize Thumbnail::size() const
{
    if (!m_sized) {
        m_sized = true;
        try {
            m_size = m_jpeg.isEmpty() ? QSize() : pictures::jpegSize(m_jpeg);
        } catch (...) {
            m_size = QSize();
        }
    }
    return m_size;
}

QImage decodeHintPicture(const QByteArray &jpeg)
{
    if (jpeg.isEmpty())
        return {};
    const int side = pictures::thumbnailSide;
    QImage image = pictures::decodeJpeg(jpeg, pictures::Colours::Full, QSize(side, side));
    // Kept with the key for as long as it is loaded, so no larger than the frame draws it:
    // the longer side 120 and the shorter one truncated, which the frame's own fitting
    // places on the very pixels it gives the whole picture.
    const QSize kept = pictures::scaleToFit(pictures::jpegSize(jpeg), side);
    if (image.width() > kept.width() || image.height() > kept.height())
        image = image.scaled(kept, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

int Key::addNode(const QString &text, int parent)
{
    QuestionNode node;
    node.text = text;
    node.parent = parent;
    const int index = static_cast<int>(nodes.size());
    nodes.push_back(std::move(node));
    if (parent >= 0)
        nodes[static_cast<size_t>(parent)].children.push_back(index);
    QuestionHintList << QString();
    HintPicList.emplace_back();
    return index;
}

void Key::numberAnswers()
{
    int counter = 0;
    for (QuestionNode &n : nodes)
        n.answerNumber = n.isAnswer() ? ++counter : 0;
    answerCount = counter;
}

std::vector<int> Key::topLevel() const
{
    std::vector<int> out;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].parent < 0)
            out.push_back(static_cast<int>(i));
    return out;
}

} // namespace identify
