#pragma once
// The engine's XML layer in one include: nodes, parser, tree builder, writer, record
// serialization and file loading and saving.

#include "vosk/utils/xml/xml_entities.h"
#include "vosk/utils/xml/xml_file.h"
#include "vosk/utils/xml/xml_filesys.h"
#include "vosk/utils/xml/xml_handler.h"
#include "vosk/utils/xml/xml_node.h"
#include "vosk/utils/xml/xml_parser.h"
#include "vosk/utils/xml/xml_serialize.h"
#include "vosk/utils/xml/xml_stream_handler.h"
