#pragma once
// Declarations of glyve-syntax's types, for headers that only pass them on.

#include <cstdint>

namespace glyve {

enum class SyntaxKind : uint8_t;
enum class SyntaxForm : uint8_t;
enum class PathError : uint8_t;
enum class Severity : uint8_t;
class SyntaxNode;
class Source;
class LinkedNode;
class Span;
class SpanDetail;
class FileId;
class VirtualPath;
struct SubRange;
struct SyntaxHint;
struct SyntaxDiagnostic;
struct PackageSpec;
struct PackageVersion;

} // namespace glyve
